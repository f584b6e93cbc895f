/*
 * Names the target queue and the asking user at the head of a new IPP request.
 */
#include "platform/queue_request.h"

ipp_t* NewQueueRequest(ipp_op_t operation, const std::string& queueName) {
    char uri[HTTP_MAX_URI];
    // Escapes the name as well: a queue "a b" becomes /printers/a%20b.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queueName.c_str());
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}
