// The start of an IPP request to one CUPS queue of the scheduler we talk to, addressed by the queue's
// name: the operation, its printer-uri and the requesting user. The caller adds what the operation needs,
// sends it and frees the answer.
#pragma once

#include <cups/cups.h>

#include <string>

ipp_t* NewQueueRequest(ipp_op_t operation, const std::string& queueName);
