// The running server's state as JSON: its status and the queue with the printer and the reason each job
// waits. One shape for the socket (`kelvane-settings ... --json`) and the web console's pages and API;
// schemas in doc/server-socket.md and doc/http-api.md.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

#include "app/folder_access.h"
#include "app/status_json.h"

class Controller;

class ServerStatus {
  public:
    ServerStatus(Controller& controller, ServiceAccount account);

    // The queue's rows: id, type, file, name, folder, setting, printer, status, state, queued, time.
    QJsonArray Queue();
    // running, since, collecting, printing, queue counts by state, the last error line, and per setting
    // its folders and whether the server's account can use them.
    QJsonObject Status();
    // The settings' names, in the list's order.
    QStringList SettingNames();
    // Whether the collection folder of at least one setting can be used.
    bool AnyFolderUsable();

  private:
    struct Folder {
        std::string role;  // "collection", or a type's name for its destination
        std::string path;
        std::string problem;  // empty when usable
    };
    struct Setting {
        std::string name;
        std::map<std::string, std::string> printers;  // by type
        std::vector<Folder> folders;
    };
    // Copies what the settings list says while no pass runs: a pass walks the list with its cursor, and a
    // question answered while an engine lets the event loop turn must not move it.
    void Refresh();
    void CheckFolders();
    const char* StateOf(const std::string& rowStatus, const std::string& printer, bool settingKnown,
                        std::map<std::string, const char*>& printerStates, int& schedulerUp);

    Controller& controller_;
    ServiceAccount account_;
    std::vector<Setting> settings_;
    bool refreshed_ = false;
};
