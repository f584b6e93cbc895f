/*
 * Lets a job's context override the shared printer; null selects the shared one.
 */
#include "engines/engine_context.h"

#include "engines/printer.h"

Printer& PrinterOf(EngineContext& context) {
    return context.printer != nullptr ? *context.printer : Printer::Instance();
}
