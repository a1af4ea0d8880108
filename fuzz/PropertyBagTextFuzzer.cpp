// A stored property bag as text; what reads is written and read again.
#include "fuzz/FuzzSupport.h"
#include "runtime/component/PropertyBagText.h"
#include <QGuiApplication>

// Fonts want a GUI application; the offscreen platform needs no display.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "nimbrelle-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto first = nb::PropertyBagText::parse(QString::fromUtf8(nbfuzz::bytes(data, size)));
    if (first.ok)
        (void)nb::PropertyBagText::parse(nb::PropertyBagText::format(first.bag));
    return 0;
}
