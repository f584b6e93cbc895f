// Every route that puts a file into a folder, with a file of the same name appearing in the instant between
// choosing the name and taking it: what appeared stays as it was, and the file takes the next free name.
// The instant is made real by this executable's own renameat2, which runs before the C library's.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engines/email/email_step.h"
#include "engines/html/picture_disposal.h"
#include "engines/job/pdf_file_name.h"
#include "queue/disposition.h"
#include "queue/locked_name.h"
#include "settings/settings_ll_entry.h"
#include "support/recording_errors.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The path another program writes to just before the next rename onto it; empty: nobody.
std::string intruderPath;
int intrusions = 0;

}  // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags) noexcept {
    using Real = int (*)(int, const char*, int, const char*, unsigned);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat2"));
    if (!intruderPath.empty() && intruderPath == to) {
        intruderPath.clear();
        std::ofstream(to) << "not ours";
        ++intrusions;
    }
    return real(fromFolder, from, toFolder, to, flags);
}

namespace {

TEST(PlacementRace, ANameTakenAtTheLastMomentIsNeverReplaced) {
    struct Case {
        const char* label;
        const char* sourceName;  // in the folder "in"
        const char* wanted;      // the name the file would get, taken at the last moment
        const char* expected;    // the name it gets instead
        // Puts the file `source` (content "ours") into `folder` by the route under test.
        std::function<void(const std::string& source, const std::string& folder, TempDir& work)> place;
    };
    const Case cases[] = {
        {"disposition", "report", "report.TIF", "report_2.TIF",
         [](const std::string& source, const std::string& folder, TempDir&) {
             RecordingErrors errors;
             const std::string in = fs::path(source).parent_path().string();
             fs::rename(source, LockedName{in, "report", "TIF"}.Path());
             ASSERT_EQ(Disposition(errors).DisposeFile("report.tif", in, "report", folder, "TIF", true),
                       DisposeResult::Moved);
         }},
        {"setting aside", "report", "report.tif", "report_2.tif",
         [](const std::string& source, const std::string& folder, TempDir&) {
             RecordingErrors errors;
             const fs::path collection = fs::path(folder).parent_path();
             ASSERT_EQ(Disposition(errors).SetAside(source, collection.string(), "report.tif"),
                       folder + "/report_2.tif");
         }},
        {"picture moved", "photo.png", "photo.png", "photo_2.png",
         [](const std::string& source, const std::string& folder, TempDir&) {
             DisposeOfImage(source, folder, false);
         }},
        {"picture copied", "photo.png", "photo.png", "photo_2.png",
         [](const std::string& source, const std::string& folder, TempDir&) {
             DisposeOfImage(source, folder, true);
         }},
        {"built-in printer", "title_kv@lk", "title.pdf", "title_1.pdf",
         [](const std::string& source, const std::string& folder, TempDir&) {
             MoveToFreePdfName(source, folder, "title");
         }},
        {"message brought in", "msg.eml", "msg.eml", "msg_2_eml",
         [](const std::string& source, const std::string& folder, TempDir&) {
             SettingsLLEntry setting;
             setting.SetField(SettingsLLEntry::Path, folder.c_str());
             setting.SetField(SettingsLLEntry::EmlSpecificDir, fs::path(source).parent_path().c_str());
             RecordingErrors errors;
             ASSERT_TRUE(ConvertEMail(setting, "msg.eml", true, errors, {}).has_value());
         }},
        {"message taken out of the search", "msg.eml", "msg_eml", "msg_eml_2",
         [](const std::string& source, const std::string& folder, TempDir&) {
             fs::rename(source, folder + "/msg.eml");
             SettingsLLEntry setting;
             setting.SetField(SettingsLLEntry::Path, folder.c_str());
             RecordingErrors errors;
             ASSERT_TRUE(ConvertEMail(setting, "msg.eml", false, errors, {}).has_value());
         }},
    };
    const std::string message = "From: a@example.org\r\nSubject: s\r\n\r\nours\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir work;
        fs::create_directories(work / "in");
        fs::create_directories(work / "collection/failed");
        const std::string folder =
            std::string(c.label) == "setting aside" ? work / "collection/failed" : work / "collection";
        const bool mail = std::string(c.wanted).find("msg") == 0;
        const std::string content = mail ? message : std::string("ours");
        const std::string source = work.Write(std::string("in/") + c.sourceName, content);
        intruderPath = folder + "/" + c.wanted;
        intrusions = 0;
        c.place(source, folder, work);
        intruderPath.clear();
        EXPECT_EQ(intrusions, 1);
        EXPECT_EQ(TempDir::Read(folder + "/" + c.wanted), "not ours");
        EXPECT_EQ(TempDir::Read(folder + "/" + c.expected), content);
        EXPECT_EQ(fs::exists(source), std::string(c.label) == "picture copied");
        EXPECT_EQ(fs::exists(LockedName{work / "in", "report", "TIF"}.Path()), false);
    }
}

}  // namespace
