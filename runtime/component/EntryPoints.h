#pragma once
#include "runtime/component/HResult.h"
#include <QUuid>

namespace nb {
class ClassFactory;
}

// The four functions every control library exports (see Component.h).
#define NB_COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
using DllRegisterServerFn = nb::HResult (*)();
using DllUnregisterServerFn = nb::HResult (*)();
// Hands out the library's factory for the class; ClassNotAvailable when the
// library does not serve it.
using DllGetClassObjectFn = nb::HResult (*)(const QUuid* classId, nb::ClassFactory** factory);
// Ok when no instance lives and no lock is held, False otherwise.
using DllCanUnloadNowFn = nb::HResult (*)();
}
