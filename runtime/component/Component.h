#pragma once
// The component layer: controls that live in libraries of their own and are
// created by class ID, never linked.
//
// How a control library plugs in
//   1. Its control class derives from nb::Control (a QWidget with a dispatch
//      table, InitProperties / ReadProperties / WriteProperties) and fills
//      members() in its constructor: each property with its DispId, getter
//      and putter, each method. Putters end with PropertyChanged("Name").
//   2. It keeps one nb::ObjectCounter; every instance holds a Guard on it.
//   3. It has one nb::ControlFactory<TheControl> per class and one
//      nb::ComponentServer listing the classes (class ID, ProgID, name).
//   4. It exports the four entry points, each a one-line call into the
//      server (NB_COMPONENT_EXPORT from EntryPoints.h):
//        DllRegisterServer()                 -> server.registerServer()
//        DllUnregisterServer()               -> server.unregisterServer()
//        DllGetClassObject(&clsid, &factory) -> server.getClassObject(...)
//        DllCanUnloadNow()                   -> server.canUnloadNow()
//      Registering writes class ID and ProgID -> this library's file into
//      the per-user ComponentRegistry; registering twice is harmless and
//      unregistering removes only this library's entries.
//   The library links nb_runtime (shared), so registry and types are one per
//   process.
//
// How a host creates a control
//   At program start: nb::LibraryRegistration::registerBesideProgram(
//   {"glimmet", "zephcase"}) registers the libraries lying beside the program
//   that are not registered yet. A form then makes each control from its
//   stored state:
//     nb::PropertyBag bag = nb::PropertyBagText::parse(text).bag;   // or built in code
//     std::unique_ptr<nb::HostedControl> c =
//         nb::ComponentFactory::create(classId /* or ProgID */, formWidget, &bag);
//     c->extender().Move(left, top, width, height);   // twips
//     c->put(dispId, value); c->get(dispId); c->call(dispId);
//     c->extender().ZOrder(0);
//   Ambient font / user mode and the change-notice and event callbacks are on
//   c->site(); pass ComponentFactory::Options to set the ambient values before
//   the control reads its state. Errors are nb::RuntimeError (number, source,
//   description).
//
// Tests: nb::TemporaryComponentRegistry points the registry at a temporary
// file and registers the libraries of a build folder into it.

#include "runtime/component/ClassFactory.h"
#include "runtime/component/ComponentFactory.h"
#include "runtime/component/ComponentLibrary.h"
#include "runtime/component/ComponentRegistry.h"
#include "runtime/component/ComponentServer.h"
#include "runtime/component/Control.h"
#include "runtime/component/ControlSite.h"
#include "runtime/component/DispatchId.h"
#include "runtime/component/DispatchTable.h"
#include "runtime/component/DispatchValue.h"
#include "runtime/component/EntryPoints.h"
#include "runtime/component/Extender.h"
#include "runtime/component/HResult.h"
#include "runtime/component/HostedControl.h"
#include "runtime/component/LibraryRegistration.h"
#include "runtime/component/ObjectCounter.h"
#include "runtime/component/PropertyBag.h"
#include "runtime/component/PropertyBagText.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/values/RuntimeError.h"
