// `spinnercity dev classes`: every behaviour class with the fields scenes set and the methods
// they can bind, for content authors.
#pragma once

#include <iosfwd>

namespace sc::app {
void listClasses(std::ostream& out);
}  // namespace sc::app
