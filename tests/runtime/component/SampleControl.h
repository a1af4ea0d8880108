#pragma once
#include "runtime/component/Control.h"
#include "runtime/component/ObjectCounter.h"
#include <cstdint>

// A minimal control library for the component layer's own tests: one 16-bit
// property "Value" stored under "Value", a method "Bump" that raises
// "Changed" with its by-reference argument.
class SampleControl : public nb::Control {
    Q_OBJECT
public:
    static constexpr nb::DispId ValueId = 1;
    static constexpr nb::DispId BumpId = 2;
    static constexpr nb::DispId ChangedEvent = 1;

    explicit SampleControl(QWidget* parent = nullptr);
    static nb::ObjectCounter& instances();

    void InitProperties() override;
    void ReadProperties(const nb::PropertyBag& bag) override;
    void WriteProperties(nb::PropertyBag& bag) override;

    bool initialised = false;
    bool read = false;

private:
    int16_t m_value = 0;
    nb::ObjectCounter::Guard m_alive;
};
