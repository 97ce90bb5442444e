// Fuzz target: a stored expression (the form command records and saves carry) read, written
// and read again to the same bytes, then evaluated against a few variables of every type, as
// a command of a page would.
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "params/param_collection.h"
#include "params/system_function_table.h"
#include "params/vorn_parser.h"
#include "resources/binary_reader.h"
#include "resources/stream.h"

using namespace vorn;

namespace {

std::vector<uint8_t> Written(const TVornParser& p) {
  MemoryStream m;
  BinaryWriter w(m);
  p.SaveToStream(w);
  return m.Data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVornParser parser;
  try {
    MemoryView view({data, size});
    BinaryReader r(view, "expression");
    parser.LoadFromStream(r);
  } catch (const EVornError&) {
    return 0;
  }
  const std::vector<uint8_t> written = Written(parser);
  fuzz::EngineErrorsOnly([&] {
    MemoryView view(written);
    BinaryReader r(view, "expression");
    TVornParser again;
    again.LoadFromStream(r);
    if (Written(again) != written) {
      std::fprintf(stderr, "expression: writing what was read twice gives other bytes\n");
      std::abort();
    }
  });

  TParamCollection vars;
  TSysFuncMan funcs;
  vars.SetFunctions(&funcs);
  vars.CreateVariable("a", PT_INT, SCOPE_GLOBAL)->Value().SetInt(5);
  vars.CreateVariable("r", PT_FLOAT, SCOPE_GLOBAL)->Value().SetFloat(0.25L);
  vars.CreateVariable("f", PT_BOOL, SCOPE_GLOBAL)->Value().SetBool(true);
  vars.CreateVariable("s", PT_STR, SCOPE_GLOBAL)->Value().SetStr("abc");
  TParamCollectionItem* arr = vars.CreateVariable("x", PT_INT, SCOPE_GLOBAL);
  arr->Value().SetDims({2, 3});
  fuzz::EngineErrorsOnly([&] { parser.Execute(vars); });
  return 0;
}
