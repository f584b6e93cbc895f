/*
 * Carries requests to the socket that ProgramFolder::ServerName names and turns silence into a
 * message for the user. The reason is worked out after the attempt failed, by probing the socket
 * path with access().
 */
#include "app/server_client.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/single_instance.h"

namespace {

// Nobody answered: a socket path this user may not use is named as such, since "no server" would send an
// administrator looking for a server that runs.
std::string WhyNoAnswer(const ProgramFolder& folder, const std::string& server) {
    // A name without a leading slash is no path and cannot be probed. The order matters: errno
    // tells something only right after the access() call that failed, here the one for writing,
    // which connecting to a Unix socket needs.
    if (!server.empty() && server[0] == '/' && ::access(server.c_str(), F_OK) == 0 &&
        ::access(server.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        return "permission denied on the server's socket " + server +
               "; run as root, as the server's user or as a member of its group";
    }
    // EACCES on a mere existence test means a folder on the way may not be searched, so whether
    // the socket exists stays unknown.
    if (!server.empty() && server[0] == '/' && ::access(server.c_str(), F_OK) != 0 && errno == EACCES) {
        return "permission denied on the folder of the server's socket " + server +
               "; run as root, as the server's user or as a member of its group";
    }
    // Ask in server_commands.cpp recognises this case by the opening words "no server"; changing
    // them changes the exit code of the commands there.
    return "no server is running for the program folder " + folder.path + " (nobody answers on " + server +
           ")";
}

}  // namespace

ServerAnswer AskServer(const ProgramFolder& folder, const std::string& request) {
    ServerAnswer result;
    std::string server = folder.ServerName();
    QString answer;
    if (SingleInstance::Ask(QString::fromStdString(request), answer, QString::fromStdString(server))) {
        result.answered = true;
        result.text = answer.toStdString();
    } else {
        result.problem = WhyNoAnswer(folder, server);
    }
    return result;
}

bool AskServerToReload(const ProgramFolder& folder) {
    return SingleInstance::SendToPrimary("reload", QString::fromStdString(folder.ServerName()));
}
