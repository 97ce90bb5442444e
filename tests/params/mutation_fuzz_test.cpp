// Mutation fuzzing of the variable readers: compiled expression streams (read, then run as a
// page would), the game-save section at its version gates and the status section. Damaged
// input may only raise the engine's errors.
#include <gtest/gtest.h>

#include "params/build_vorn_parser.h"
#include "params/param_collection.h"
#include "params/system_function_table.h"
#include "params/vorn_parser.h"
#include "resources/binary_reader.h"
#include "resources/stream.h"
#include "support/mutation_fuzz.h"
#include "support/params_fixtures.h"
#include "support/reader_seeds.h"

namespace vorn {
namespace {

using testing::FuzzFormat;

// The iteration count applies to each format; with kSeed fixed, the same mutated inputs come back
// on every run, so a failure repeats.
constexpr int kIterations = 2000;
constexpr uint64_t kSeed = 20261211;

FuzzFormat ExpressionFormat() {
  // The callback gets each mutated stream. It loads the stream and then executes it against a
  // fresh collection. A loader error and a run-time error both count as the engine's own errors.
  FuzzFormat f{"expression stream", testing::ExpressionSeeds(), [](const std::vector<uint8_t>& bytes) {
                 MemoryView v(bytes);
                 BinaryReader r(v, "expression");
                 TVornParser p;
                 p.LoadFromStream(r);
                 TParamCollection vars;
                 TSysFuncMan funcs;
                 // The function table is passed as a pointer and lives on this stack frame, so it
                 // outlasts the Execute call below.
                 vars.SetFunctions(&funcs);
                 // One int global and one string global give the executed stream existing
                 // variables of two types to work on.
                 vars.CreateVariable("a", PT_INT, SCOPE_GLOBAL)->Value().SetInt(5);
                 vars.CreateVariable("s", PT_STR, SCOPE_GLOBAL)->Value().SetStr("abc");
                 p.Execute(vars);
               }};
  return f;
}

// Fills every part the two sections carry: globals (a scalar and two arrays), a local owned by
// scope 2, status variables, the text fields and two stack frames.
void FillGame(TParamCollection& vars) {
  vars.CreateVariable("g1", PT_INT, SCOPE_GLOBAL)->Value().SetInt(11);
  auto* arr = vars.CreateVariable("arr", PT_FLOAT, SCOPE_GLOBAL);
  arr->Value().SetDims({2, 2});
  // Index 3 of the 2x2 array is the last of its four elements, so this is a value far from the
  // default.
  arr->Value().SetFloatAt(3, 0.25L);
  auto* strs = vars.CreateVariable("strs", PT_STR, SCOPE_GLOBAL);
  strs->Value().SetDims({3});
  strs->Value().SetStrAt(1, "\x82\xa0");
  // The local is created while scope 2 is current and therefore belongs to scope 2; switching back
  // to 0 keeps the later creates out of it.
  vars.SetCurrentScope(2);
  vars.CreateVariable("loc", PT_STR, SCOPE_LOCAL)->Value().SetStr("x");
  vars.SetCurrentScope(0);
  vars.CreateVariable("st", PT_BOOL, SCOPE_STATUS)->Value().SetBool(true);
  vars.CreateVariable("sti", PT_INT, SCOPE_STATUS)->Value().SetInt(-3);
  vars.Cursor = "hand.cur";
  vars.SelStr = "choice";
  vars.TempName = "g1";
  vars.PushVariables({"g1"});
  vars.PushVariables({"arr", "strs"});
}

// Each version gets its own seed, written in that version's layout. The six trailing bytes are the
// field that ReadGameSection returns as legacyHistoryFormat when the version has it.
FuzzFormat GameSectionFormat(int version) {
  TParamCollection src;
  FillGame(src);
  MemoryStream m;
  BinaryWriter w(m);
  testing::WriteGameSectionAt(src, w, version, {1, 2, 3, 4, 5, 6});
  // The version is captured so each mutated stream is read with the layout it was written in.
  return {"game section " + std::to_string(version), {m.Data()}, [version](const std::vector<uint8_t>& bytes) {
            MemoryView v(bytes);
            BinaryReader r(v, "save");
            TParamCollection dst;
            dst.ReadGameSection(r, version);
            // The restored stack is used when the game pops it.
            dst.PopVariables();
            // A second pop matches the second frame FillGame pushed. Below version 139 no stack is
            // read, so both pops meet an empty stack and do nothing.
            dst.PopVariables();
          }};
}

FuzzFormat StatusSectionFormat() {
  TParamCollection src;
  FillGame(src);
  MemoryStream m;
  BinaryWriter w(m);
  src.WriteStatusSection(w);
  return {"status section", {m.Data()}, [](const std::vector<uint8_t>& bytes) {
            MemoryView v(bytes);
            BinaryReader r(v, "status");
            TParamCollection dst;
            // The status section is read at 103, the same version the status test uses.
            dst.ReadStatusSection(r, 103);
          }};
}

TEST(ParamsMutationFuzz, DamagedStreamsRaiseOnlyEngineErrors) {
  std::vector<FuzzFormat> formats{ExpressionFormat(), StatusSectionFormat()};
  // These versions sit on the gates checked in ReadAtEveryVersionThreshold, so each layout of the
  // game section is mutated.
  for (int version : {107, 113, 121, 135, 139, 140}) formats.push_back(GameSectionFormat(version));
  testing::RunMutationFuzzAll(formats, kIterations, kSeed);
}

}  // namespace
}  // namespace vorn
