/*
 * Holds the numbers under which addMembers in Glimmet.cpp registers each property and method with
 * the host. A new member needs a number of its own; renumbering an existing one breaks callers
 * that bound to it.
 */
#pragma once
#include "runtime/component/DispatchId.h"

// Dispatch numbers of _Glimmet, fixed for every host.
struct GlimmetDispId {
    static constexpr nb::DispId BorderStyle = 0x6803000D;
    // Uses the standard About number instead of one from the run above and below.
    static constexpr nb::DispId ShowAbout = nb::StandardDispId::AboutBox;
    static constexpr nb::DispId Enabled = 0x6803000C;
    static constexpr nb::DispId Caption = 0x6803000B;
    static constexpr nb::DispId Font = 0x6803000A;
    static constexpr nb::DispId Text = 0x68030009;
    static constexpr nb::DispId TextAlignment = 0x68030008;
    static constexpr nb::DispId TextType = 0x68030007;
    static constexpr nb::DispId FloodShowPct = 0x68030006;
    static constexpr nb::DispId FloodType = 0x68030005;
    static constexpr nb::DispId FloodPercent = 0x68030004;
    static constexpr nb::DispId FloodColor = 0x68030003;
    static constexpr nb::DispId FloodBackColor = 0x68030002;
    static constexpr nb::DispId BackColor = 0x68030001;
    static constexpr nb::DispId ForeColor = 0x68030000;
};
