// What form code may read and write: each way that a path reaches the host, tried by form code
// under the policy of its form's folder (as `lustrin run` installs it) and by a script, which has
// none.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QColor>
#include <QImage>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FormRunner.h"
#include "Gallery.h"
#include "Log.h"
#include "RecordingServices.h"
#include "ScriptHost.h"
#include "hosting/FormFile.h"
#include "hosting/HostError.h"
#include "hosting/PathPolicy.h"
#include "hosting/Services.h"
#include "testing/Screenshot.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

namespace fs = std::filesystem;

constexpr const char* Form = R"({
  "form": { "name": "Prueba", "width": 6000, "height": 3000 },
  "controls": [
    { "progid": "VentanasGlaucia.formulario", "name": "marco", "left": 0, "top": 0,
      "width": 6000, "height": 3000 },
    { "progid": "PestanasLustrin.Pestana", "name": "pestana", "left": 600, "top": 900,
      "width": 1500, "height": 300 },
    { "kind": "Label", "name": "lbl", "left": 600, "top": 1500, "width": 3000,
      "height": 300 } ] })";

// The outcome of every picture that the host loaded from a file, for a control's property,
// which shows its own message instead of passing the error on: 0 for a picture read.
class WatchedServices : public RecordingServices {
public:
    using RecordingServices::RecordingServices;
    PictureRef load_picture(const std::string& path) override {
        try {
            PictureRef picture = RecordingServices::load_picture(path);
            loads.push_back(0);
            return picture;
        } catch (const HostError& e) {
            loads.push_back(e.number());
            throw;
        }
    }
    std::vector<int> loads;
};

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

void write_picture(const fs::path& path) {
    QImage image(30, 50, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG")) << path;
}

// The working folder for the life of the object: a script takes relative paths from it.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const fs::path& folder) : m_old(fs::current_path()) {
        fs::current_path(folder);
    }
    ~ScopedWorkingFolder() { fs::current_path(m_old); }

private:
    fs::path m_old;
};

enum class Mode { FormCode, Script };

// One way of handing the host a path. `code` runs with `form`, `marco` (the window frame),
// `pestana` (a tab header) and `lbl` at hand; {form} and {outside} stand for the two folders'
// real paths. What a call of the `lustrin` table fails with is the number of its error; what a
// control's property does is read from the services, since the control traps the error.
enum class Via {
    Read,      // a call of the `lustrin` table that reads the file
    Write,     // one that writes it
    Property,  // a control's property: its picture's outcome
};

struct Case {
    const char* what;
    Via via;
    const char* code;
    int in_form_code;  // the error number, 0 when the call works
    int in_script;
    const char* written = nullptr;  // a file that exists after the call exactly when it works
};

class FormPaths : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensure_qt_application();
        root = fs::temp_directory_path() /
               ("lustrin-formpaths-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "formulario" / "sub");
        fs::create_directories(root / "fuera");
        fs::create_directories(root / "guiones");
        root = fs::canonical(root);
        folder = root / "formulario";
        outside = root / "fuera";

        write_text(folder / "prueba.json", Form);
        write_text(folder / "copia.json", Form);
        write_picture(folder / "piel.png");
        write_picture(folder / "sub" / "dentro.png");
        fs::create_symlink("piel.png", folder / "enlace_dentro.png");
        fs::create_symlink("../fuera", folder / "enlace_fuera");
        fs::create_symlink(outside / "secreto.png", folder / "enlace_absoluto.png");
        ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
        // Only root makes device nodes; this one is what /dev/null is.
        device_made =
            ::mknod((folder / "dispositivo").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;

        write_picture(outside / "secreto.png");
        write_text(outside / "secreto.json", Form);
        write_text(outside / "passwd", "root:x:0:0:root:/root:/bin/bash\n");
        write_picture(outside / "elegida.png");
        write_text(outside / "elegido.json", Form);
        write_text(outside / "abierto.json", Form);
        ASSERT_EQ(::mkfifo((outside / "fifo").c_str(), 0600), 0);
        answers = {
            {"piel elegida", outside / "elegida.png"},
            {"formulario elegido", outside / "elegido.json"},
            {"abrir formulario", outside / "abierto.json"},
            {"guardar", outside / "guardado.json"},
            {"foto", outside / "foto.png"},
            {"fifo", outside / "fifo"},
        };
    }
    void TearDown() override { fs::remove_all(root); }

    std::string expand(std::string text) const {
        for (const auto& [name, path] : {std::pair{std::string("{form}"), folder},
                                         std::pair{std::string("{outside}"), outside}})
            for (std::size_t at; (at = text.find(name)) != std::string::npos;)
                text.replace(at, name.size(), path.string());
        return text;
    }

    // What the case gives: its error's number, or 0; and the error's text.
    struct Outcome {
        int number = -1;
        std::string message;
    };
    Outcome run(const Case& c, Mode mode) {
        Log log;
        WatchedServices services{log};
        ScopedServices installed{services};
        std::vector<FileRequest> asked;
        const std::string code = "local ok, e = pcall(function() " + expand(c.code) +
                                 " end)\nlbl.Caption = ok and '0' or tostring(e)\n";
        const auto chooser = [&](const FileRequest& request) -> std::optional<std::string> {
            asked.push_back(request);
            const auto it = answers.find(request.title);
            if (it == answers.end()) return std::nullopt;
            return it->second.string();
        };
        std::string caption;
        {
            ScriptHost host{log, services};
            host.set_file_chooser(chooser);
            if (mode == Mode::FormCode) {
                PathPolicy policy(folder.string());
                ScopedPathPolicy policed(policy);
                host.enter_form_mode();
                const auto form =
                    host.open_form(form_file::parse(Form, "prueba.json"), code, "prueba.lua");
                caption = form->control("lbl")->get("Caption").to_string();
            } else {
                ScopedWorkingFolder working(folder);
                const fs::path script = root / "guiones" / "caso.lua";
                write_text(script, "form = lustrin.load([==[" + (folder / "prueba.json").string() +
                                       "]==])\n"
                                       "marco = form.Controls('marco')\n"
                                       "pestana = form.Controls('pestana')\n"
                                       "lbl = form.Controls('lbl')\n" +
                                       code);
                std::string error;
                EXPECT_TRUE(host.run_file(script.string(), {}, error)) << error;
                const auto forms = host.loaded_forms();
                if (!forms.empty())
                    caption = forms.front()->control("lbl")->get("Caption").to_string();
            }
        }
        for (const FileRequest& request : asked)
            EXPECT_EQ(request.save, request.title == "guardar" || request.title == "foto" ||
                                        request.title == "fifo")
                << request.title;
        Outcome out;
        out.message = caption;
        if (c.via == Via::Property) {
            if (services.loads.empty()) {
                ADD_FAILURE() << "the property loaded no picture";
                return out;
            }
            out.number = services.loads.back();
            return out;
        }
        out.number = caption == "0" ? 0 : std::atoi(caption.c_str());
        return out;
    }

    fs::path root, folder, outside;
    bool device_made = false;
    std::map<std::string, fs::path> answers;
};

TEST_F(FormPaths, FormCodeReachesOnlyItsFolderAndWhatThePersonChoseAndAScriptReachesEverything) {
    std::vector<Case> cases = {
        // Pictures, through lustrin.LoadPicture and lustrin.pixel.
        {"a picture in the folder", Via::Read,
         "lustrin.pixel(lustrin.LoadPicture('piel.png'), 0, 0)", 0, 0},
        {"the folder's absolute path", Via::Read, "lustrin.LoadPicture('{form}/piel.png')", 0, 0},
        {"a folder in the folder", Via::Read, "lustrin.LoadPicture('sub/dentro.png')", 0, 0},
        {"a '..' that stays inside", Via::Read, "lustrin.LoadPicture('sub/../piel.png')", 0, 0},
        {"a link that stays inside", Via::Read, "lustrin.LoadPicture('enlace_dentro.png')", 0, 0},
        {"nothing in the folder", Via::Read, "lustrin.LoadPicture('nada.png')", 53, 53},
        {"an absolute path outside", Via::Read,
         "lustrin.pixel(lustrin.LoadPicture('{outside}/secreto.png'), 0, 0)", 70, 0},
        {"an absolute path to nothing", Via::Read, "lustrin.LoadPicture('{outside}/nada.png')", 70,
         53},
        {"a '..' out of the folder", Via::Read, "lustrin.LoadPicture('../fuera/secreto.png')", 70,
         0},
        {"a '..' out to nothing", Via::Read, "lustrin.LoadPicture('../fuera/nada.png')", 70, 53},
        {"a '..' out behind a missing folder", Via::Read,
         "lustrin.LoadPicture('falta/../../fuera/secreto.png')", 70, 53},
        {"a link out of the folder", Via::Read, "lustrin.LoadPicture('enlace_fuera/secreto.png')",
         70, 0},
        {"a link out to nothing", Via::Read, "lustrin.LoadPicture('enlace_fuera/nada.png')", 70,
         53},
        {"an absolute link", Via::Read, "lustrin.LoadPicture('enlace_absoluto.png')", 70, 0},
        {"a device outside", Via::Read, "lustrin.LoadPicture('/dev/null')", 70, 75},
        {"a FIFO in the folder", Via::Read, "lustrin.LoadPicture('fifo')", 75, 75},
        {"a picture the person chose", Via::Read,
         "lustrin.pixel(lustrin.LoadPicture(lustrin.choose_file('piel elegida')), 0, 0)", 0, 0},
        // Form files, through lustrin.load: a refused one is never parsed.
        {"a form file in the folder", Via::Read, "lustrin.load('copia.json')", 0, 0},
        {"a text outside", Via::Read, "lustrin.load('../fuera/passwd')", 70, 380},
        {"a form file outside", Via::Read, "lustrin.load('{outside}/secreto.json')", 70, 0},
        {"a form file the person chose", Via::Read,
         "lustrin.load(lustrin.choose_file('formulario elegido'))", 0, 0},
        {"a FIFO as a form file", Via::Read, "lustrin.load('fifo')", 75, 75},
        // Writing: only where the person chose to save.
        {"a save into the folder", Via::Write, "lustrin.save_form(form, 'guardado.json')", 70, 0,
         "{form}/guardado.json"},
        {"a save outside", Via::Write, "lustrin.save_form(form, '{outside}/otro.json')", 70, 0,
         "{outside}/otro.json"},
        {"a save where the person chose", Via::Write,
         "lustrin.save_form(form, lustrin.choose_save_file('guardar'))", 0, 0,
         "{outside}/guardado.json"},
        {"a save over a file chosen to be opened", Via::Write,
         "lustrin.save_form(form, lustrin.choose_file('abrir formulario'))", 70, 0},
        {"a save over a chosen FIFO", Via::Write,
         "lustrin.save_form(form, lustrin.choose_save_file('fifo'))", 75, 75},
        {"a PNG into the folder", Via::Write, "lustrin.png(form, 'foto.png')", 70, 0,
         "{form}/foto.png"},
        {"a PNG out through '..'", Via::Write, "lustrin.png(form, '../fuera/otra.png')", 70, 0,
         "{outside}/otra.png"},
        {"a PNG where the person chose", Via::Write,
         "lustrin.png(form, lustrin.choose_save_file('foto'))", 0, 0, "{outside}/foto.png"},
        // The controls' properties that take a file read through the host's services.
        {"a frame's skin in the folder", Via::Property, "marco.Dibujoactivo = 'piel.png'", 0, 0},
        {"a frame's skin out through '..'", Via::Property,
         "marco.Dibujoactivo = '../fuera/secreto.png'", 70, 0},
        {"a frame's inactive skin outside", Via::Property,
         "marco.DibujoNoActivo = '{outside}/secreto.png'", 70, 0},
        {"a frame's picture through a link out", Via::Property,
         "marco.Picture = 'enlace_fuera/secreto.png'", 70, 0},
        {"a frame's skin the person chose", Via::Property,
         "marco.Dibujoactivo = lustrin.choose_file('piel elegida')", 0, 0},
        {"a tab header's icon outside", Via::Property, "pestana.IconoON = '../fuera/secreto.png'",
         70, 0},
        {"a tab header's icon in the folder", Via::Property, "pestana.IconoOff = 'sub/dentro.png'",
         0, 0},
    };
    if (device_made)
        cases.push_back(
            {"a device in the folder", Via::Read, "lustrin.LoadPicture('dispositivo')", 75, 75});

    for (const Case& c : cases) {
        for (const Mode mode : {Mode::FormCode, Mode::Script}) {
            SCOPED_TRACE(std::string(c.what) +
                         (mode == Mode::FormCode ? " (form code)" : " (script)"));
            const fs::path written = c.written ? fs::path(expand(c.written)) : fs::path();
            if (c.written) fs::remove(written);
            const Outcome out = run(c, mode);
            const int expected = mode == Mode::FormCode ? c.in_form_code : c.in_script;
            EXPECT_EQ(out.number, expected) << out.message;
            if (c.written) {
                EXPECT_EQ(fs::exists(written), expected == 0) << written;
            }
            if (expected != 70 || c.via == Via::Property) continue;
            // A refusal says what form code may do, and nothing of what the path names.
            EXPECT_NE(
                out.message.find(c.via == Via::Write
                                     ? "form code writes only to files that the person chose"
                                     : "form code reads only its own folder ('" + folder.string() +
                                           "') and the files that the person chose"),
                std::string::npos)
                << out.message;
        }
    }
}

// The gallery is compiled into the command and has no folder: its code reads only what the
// person chooses, and its skin button takes the skin that the person picks.
TEST_F(FormPaths, TheGalleryReadsOnlyWhatThePersonChooses) {
    Log log;
    WatchedServices services{log};
    ScopedServices installed{services};
    const FormSource source = gallery_source();
    ASSERT_TRUE(source.folder.empty());
    PathPolicy policy(source.folder);
    ScopedPathPolicy policed(policy);
    ScriptHost host{log, services};
    host.set_file_chooser([&](const FileRequest& request) -> std::optional<std::string> {
        EXPECT_FALSE(request.save);
        return (outside / "elegida.png").string();
    });
    host.enter_form_mode();
    const auto form = host.open_form(form_file::parse(source.form_text, source.form_name),
                                     source.code_text, source.code_name);
    const HostError refused =
        test::thrown_error([&] { services.load_picture((folder / "piel.png").string()); });
    EXPECT_EQ(refused.number(), err::PermissionDenied);
    EXPECT_NE(refused.description().find("this code's form has no folder"), std::string::npos)
        << refused.description();

    services.loads.clear();
    Element* button = form->control("cmdPiel");
    ASSERT_NE(button, nullptr);
    std::vector<Variant> none;
    button->event_sink()->element_event(*button, "Click", none);
    EXPECT_EQ(services.loads, std::vector<int>{0});
    EXPECT_EQ(form->control("lblPiel")->get("Caption").to_string(),
              "Piel: " + (outside / "elegida.png").string());
}

}  // namespace
}  // namespace lustrin
