// The implementations of the system functions, registered per family into the table's
// dispatcher. The component, file, desktop and data-table functions are registered by their
// own subsystems; until then calling one raises "not implemented" and ends the evaluation.
#pragma once

namespace vorn {

class TSysFuncMan;

// Every family below, in one call (the dispatcher's constructor makes it).
void RegisterSystemFunctions(TSysFuncMan& man);

void RegisterStringFunctions(TSysFuncMan& man);
void RegisterNumberFunctions(TSysFuncMan& man);
void RegisterArrayFunctions(TSysFuncMan& man);
void RegisterDateFunctions(TSysFuncMan& man);
// Not, VarExists, AssignTemp, GetVarType, PushVar, PopVar, DeleteStack; Calc is the expression
// engine's own (RegisterExpressionFunctions).
void RegisterVariableFunctions(TSysFuncMan& man);

}  // namespace vorn
