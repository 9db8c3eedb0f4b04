// The one instance of the program's global state.
#include "app/ProgramState.h"

ProgramStateRecord ProgramState;
