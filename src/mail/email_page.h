// The HTML page an incoming message is printed as: its HTML body (or a page made for its plain text) with
// `cid:` references pointed at the saved parts and a header block (title, sender, recipients, date,
// subject, attachment names) at the top of the body. Outside text is escaped; the page is UTF-8 and says so.
#pragma once

#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mail/mail_message.h"

struct EmailPageOptions {
    bool printTitle = false;      // heading with the setting's name, and the page title of plain-text pages
    std::string settingName;      // the heading
    std::string messageName;      // M, the title of a plain-text page
    std::string flatName;         // F: a part named A is saved beside the page as F_A
    std::string beforePlainText;  // HTML put before and after a plain-text body, as the setting holds it
    std::string afterPlainText;
    std::function<std::string(std::time_t)> formatDate;  // the "Sent:" text; absent: no date line
};

struct EmailPage {
    std::string html;                   // the whole page, UTF-8, lines ended with CR LF
    std::set<std::string> inlineNames;  // names A of the parts the HTML body shows through cid:
};

// `partNames` holds the name A of every part of `message`, in order (see AttachmentNames).
EmailPage BuildEmailPage(const MailMessage& message, const std::vector<std::string>& partNames,
                         const EmailPageOptions& options);

// Every charset named in a META tag of `html` becomes utf-8; a page without one gets a META naming utf-8
// just inside its head (or at its start when it has none).
std::string DeclareUtf8(std::string html);
