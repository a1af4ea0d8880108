/*
 * Defines the state's defaulted constructor and destructor outside the header.
 */
#include "app/program/ProgramState.h"
#include "platform/protection/DataProtection.h"

ProgramState::ProgramState() = default;
ProgramState::~ProgramState() = default;
