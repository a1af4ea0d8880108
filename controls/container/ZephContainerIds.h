/*
 * Holds the names and numbers by which hosts and the control's code agree on types, members and
 * events. ZephContainerLibrary.cpp turns the class and type library strings into QUuid values when
 * it builds its factory and server. The enums have a fixed 32-bit base and convert implicitly, so
 * their values go straight into the control's int32_t properties. Member and event numbers sit in
 * nested namespaces, which keeps plain names such as Caption or Paint apart from the rest of
 * zephContainers.
 */
#pragma once
#include "runtime/component/DispatchId.h"

#include <QString>
#include <cstdint>

// The library's type library: identifiers shared with every host, the enums,
// and the dispatch numbers of ZephContainer's members and events.
namespace zephContainers {

inline const QString LibraryName = QStringLiteral("zephContainers");
inline const QString HelpString = QStringLiteral("Zeph Containers");
inline const QString ProgId = QStringLiteral("zephContainers.ZephContainer");
inline const QString ClassId = QStringLiteral("{5E2C7A10-3B4D-4F21-9C6E-0A8B7D3E1F01}");
inline const QString TypeLibId = QStringLiteral("{5E2C7A10-3B4D-4F21-9C6E-0A8B7D3E1F00}");
inline const QString InterfaceId = QStringLiteral("{5E2C7A10-3B4D-4F21-9C6E-0A8B7D3E1F02}");
inline const QString EventInterfaceId = QStringLiteral("{5E2C7A10-3B4D-4F21-9C6E-0A8B7D3E1F03}");
inline const QString CallbackClassId = QStringLiteral("{5E2C7A10-3B4D-4F21-9C6E-0A8B7D3E1F04}");
inline const QString PaneClassId = QStringLiteral("{5E2C7A10-3B4D-4F21-9C6E-0A8B7D3E1F05}");

// Unscoped, so None and Single are plain names throughout zephContainers. A new ZephContainer
// holds 0, which is None.
enum eBorderStyles : int32_t {
    None = 0,
    Single = 1,
    Raised = 2,
    Insert = 3,
    Frame = 4,
};

// Numbering starts at 1, so the 0 a new ZephContainer holds matches none of these layouts.
enum eAutoSizeChildrenTypes : int32_t {
    asEvenHorz = 1,
    asUnevenHorz = 2,
    asEvenVert = 3,
    asUnevenVert = 4,
};

enum EWindowMessages : int32_t {
    emrConsume = 0,
    emrPostProcess = 1,
    emrPreprocess = 2,
};

namespace DispIds {
constexpr nb::DispId AutoSizeChildren = 0x6803000E;
constexpr nb::DispId AutoSizeChildrenType = 0x6803000D;
constexpr nb::DispId BorderStyle = 0x6803000C;
constexpr nb::DispId BorderWidth = 0x6803000B;
constexpr nb::DispId Caption = 0x6803000A;
constexpr nb::DispId ChildSpacing = 0x68030009;
constexpr nb::DispId Font = 0x68030008;
constexpr nb::DispId FontColor = 0x68030007;
constexpr nb::DispId Moveable = 0x68030006;
constexpr nb::DispId Sizeable = 0x68030005;
constexpr nb::DispId Splitter = 0x68030004;
constexpr nb::DispId BackColor = 0x68030001;
constexpr nb::DispId hwnd = 0x60030020;
// MessageHookClient and Pane
constexpr nb::DispId MsgResponse = 0x40030000;
constexpr nb::DispId WindowProc = 0x60030000;
constexpr nb::DispId FreezeWidth = 0x68030000;
} // namespace DispIds

namespace EventIds {
// Events count from 1 to 13, well away from the member numbers above, so no event shares a number
// with a member.
constexpr nb::DispId Show = 1;
constexpr nb::DispId Hide = 2;
constexpr nb::DispId HitTest = 3;
constexpr nb::DispId KeyDown = 4;
constexpr nb::DispId KeyPress = 5;
constexpr nb::DispId KeyUp = 6;
constexpr nb::DispId MouseDown = 7;
constexpr nb::DispId MouseMove = 8;
constexpr nb::DispId MouseUp = 9;
constexpr nb::DispId Paint = 10;
constexpr nb::DispId Resize = 11;
constexpr nb::DispId Click = 12;
constexpr nb::DispId DblClick = 13;
} // namespace EventIds

} // namespace zephContainers
