// Flags, variables and the variable stack: Not, VarExists, AssignTemp, GetVarType, PushVar,
// PopVar and DeleteStack.
#include "params/param_collection.h"
#include "params/sysfunc_support.h"
#include "params/system_functions.h"
#include "params/system_services.h"
#include "params/system_variables.h"

namespace vorn {

namespace {

using namespace sysfunc;

}  // namespace

void RegisterVariableFunctions(TSysFuncMan& man) {
  man.Register("Not", [](TFuncCall& c) { c.R.SetBool(!Flag(c, 0)); });
  man.Register("VarExists", [](TFuncCall& c) { c.R.SetBool(c.Vars.FindVariable(Text(c, 0)) != nullptr); });
  // @Temp may stand for any visible variable but itself: forwarding to itself would never end.
  man.Register("AssignTemp", [](TFuncCall& c) {
    const std::string name = Text(c, 0);
    const TParamCollectionItem* item = c.Vars.FindVariable(name);
    if (!item || IsSystemVariable(*item, kSysTemp)) return;
    c.Vars.TempName = name;
    c.R.SetBool(true);
  });
  man.Register("GetVarType", [](TFuncCall& c) { c.R.SetInt(c.Args[0]->GetType()); });
  man.Register("PushVar", [](TFuncCall& c) {
    std::vector<std::string> names;
    for (size_t k = 0; k < c.Args.size(); ++k) names.push_back(Text(c, k));
    c.Vars.PushVariables(names);
    c.R.SetBool(true);
  });
  man.Register("PopVar", [](TFuncCall& c) {
    c.Vars.PopVariables();
    c.R.SetBool(true);
  });
  man.Register("DeleteStack", [](TFuncCall& c) {
    const int32_t n = Int(c, 0);
    c.R.SetBool(c.Services != nullptr && c.Services->DeleteStackFrame(n));
  });
}

}  // namespace vorn
