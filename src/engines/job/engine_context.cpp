/*
 * A printer set in the context takes precedence; Printer::Instance() is called only without one.
 */
#include "engines/job/engine_context.h"

#include "engines/job/printer.h"

Printer& PrinterOf(EngineContext& context) {
    return context.printer != nullptr ? *context.printer : Printer::Instance();
}
