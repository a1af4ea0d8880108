/*
 * Defines the virtual destructor out of line, giving the class's vtable one home.
 */
#include "runtime/component/ClassFactory.h"

namespace nb {

ClassFactory::~ClassFactory() = default;

} // namespace nb
