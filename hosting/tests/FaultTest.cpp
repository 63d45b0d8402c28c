// Faults a user meets with a form: a control whose class cannot be created because its library
// is missing, does not load, or loads and cannot serve the class. The error names the ProgID and
// the library, and the rest of the form loads.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "hosting/FormFile.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/Registry.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

namespace fs = std::filesystem;

class MissingLibraries : public ::testing::Test, public test::WithFakeServices {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lustrin-fault-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // The progress bar as the build registered it, beside classes whose libraries cannot
        // serve them: one that is not there, one that is no library, one that loads and has no
        // entry point (the runtime's own library), one whose entry point refuses the class (the
        // progress bar's library asked for a class it does not have).
        const auto bar = Registry(Registry::default_path()).find("Faldren.Progreso");
        ASSERT_TRUE(bar) << "the build's registry has no progress bar";
        Dl_info runtime{};
        ASSERT_NE(::dladdr(reinterpret_cast<const void*>(&Registry::default_path), &runtime), 0);
        runtime_library = fs::canonical(runtime.dli_fname).string();
        bar_library = bar->library;
        std::ofstream(folder / "libBroken.so") << "not a shared library\n";
        Registry registry((folder / "registry.json").string());
        registry.add({*bar,
                      {"Missing.Thing", "{00000000-0000-0000-0000-00000000A001}",
                       (folder / "libMissing.so").string(), "", "Thing"},
                      {"Broken.Thing", "{00000000-0000-0000-0000-00000000A002}",
                       (folder / "libBroken.so").string(), "", "Thing"},
                      {"Serverless.Thing", "{00000000-0000-0000-0000-00000000A003}",
                       runtime_library, "", "Thing"},
                      {"Refused.Thing", "{00000000-0000-0000-0000-00000000A004}", bar_library, "",
                       "Thing"}});
        env.emplace("LUSTRIN_REGISTRY", (folder / "registry.json").c_str());
    }
    void TearDown() override {
        env.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    fs::path folder;
    std::string runtime_library, bar_library;
    std::optional<test::ScopedEnv> env;
};

constexpr const char* kForm = R"({"form": {"name": "Pedidos"}, "controls": [
  {"kind": "Label", "name": "titulo", "settings": {"Caption": "Pedidos"}},
  {"progid": "Missing.Thing", "name": "perdido"},
  {"progid": "Faldren.Progreso", "name": "barra", "width": 3945, "height": 390,
   "settings": {"Value": 40}},
  {"progid": "Broken.Thing", "name": "roto", "settings": {"Value": 1}},
  {"kind": "TextBox", "name": "nombre"}
]}
)";

TEST_F(MissingLibraries, AreError429NamingTheProgIdAndTheLibrary) {
    const struct {
        const char* progid;
        std::string library;
        const char* why;
    } cases[] = {
        {"Missing.Thing", (folder / "libMissing.so").string(), "cannot load its library"},
        {"Broken.Thing", (folder / "libBroken.so").string(), "cannot load its library"},
        {"Serverless.Thing", runtime_library, "is not a class server"},
        {"Refused.Thing", bar_library,
         "does not serve class {00000000-0000-0000-0000-00000000A004}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progid);
        const HostError e = test::thrown_error([&] { create_object(c.progid); });
        EXPECT_EQ(e.number(), err::CantCreateObject);
        EXPECT_NE(e.description().find(std::string("'") + c.progid + "'"), std::string::npos)
            << e.description();
        EXPECT_NE(e.description().find(c.library), std::string::npos) << e.description();
        EXPECT_NE(e.description().find(c.why), std::string::npos) << e.description();
    }
    // The library that refused one class serves its own all the same.
    EXPECT_TRUE(create_object("Faldren.Progreso"));
}

TEST_F(MissingLibraries, LeaveTheirControlsOutAndTheRestOfTheFormLoads) {
    const std::string path = (folder / "pedidos.json").string();
    std::ofstream(path) << kForm;

    std::vector<HostError> left_out;
    const auto form = form_file::load(path, {}, true, &left_out);
    ASSERT_TRUE(form);
    std::vector<std::string> names;
    for (Element* c : form->controls()) names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"titulo", "barra", "nombre"}));
    EXPECT_EQ(form->control("titulo")->caption(), "Pedidos");
    EXPECT_EQ(form->control("barra")->get("Value").to_long(), 40);

    ASSERT_EQ(left_out.size(), 2u);
    EXPECT_EQ(left_out[0].number(), err::CantCreateObject);
    EXPECT_EQ(left_out[0].description().rfind("pedidos.json:3:", 0), 0u)
        << left_out[0].description();
    EXPECT_NE(left_out[0].description().find("'Missing.Thing'"), std::string::npos);
    EXPECT_NE(left_out[1].description().find("'Broken.Thing'"), std::string::npos);
    EXPECT_NE(left_out[1].description().find((folder / "libBroken.so").string()), std::string::npos)
        << left_out[1].description();

    // Asked to stop at the first failure, the load stops there and keeps no form.
    const HostError first = test::thrown_error([&] { form_file::load(path); });
    EXPECT_EQ(first.number(), err::CantCreateObject);
    EXPECT_NE(first.description().find("'Missing.Thing'"), std::string::npos);
}

}  // namespace
}  // namespace lustrin
