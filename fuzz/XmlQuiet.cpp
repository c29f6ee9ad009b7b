/*
 * Swaps libxml2's generic error handler for a function that prints nothing.
 */
#include <libxml/xmlerror.h>

#include "FuzzSupport.h"

namespace fuzz {

namespace {

void ignore(void*, const char*, ...) {}

} // namespace

void silenceXmlErrors() {
    xmlSetGenericErrorFunc(nullptr, ignore);
}

} // namespace fuzz
