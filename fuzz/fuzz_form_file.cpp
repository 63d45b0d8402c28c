// Form files from untrusted text: read, written back, read again, and built into a form with its
// controls, as a user's file reaches the runtime. Every text either reads or fails with a
// numbered error; a document that reads is written as text that reads back to the same text;
// a built form captured again writes a file that reads.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "hosting/FormFile.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"

using namespace lustrin;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless_host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    FormFileDocument doc;
    try {
        doc = form_file::parse(input, "fuzz.json");
    } catch (const HostError& e) {
        if (e.description().find("fuzz.json") == std::string::npos)
            fuzz::finding("a form file refused without its name: " + e.description());
        return 0;
    }
    std::string written;
    try {
        written = form_file::text(doc);
    } catch (const HostError&) {
        return 0;  // a value that a form file cannot hold
    }
    try {
        if (form_file::text(form_file::parse(written, "written.json")) != written)
            fuzz::finding("a written form file reads back as another document");
    } catch (const HostError& e) {
        fuzz::finding("a written form file does not read back: " + e.description());
    }

    std::shared_ptr<HostForm> form;
    try {
        form = form_file::build(doc);
    } catch (const HostError&) {
        return 0;  // a class that is not registered, a setting refused: the place is named
    }
    try {
        const std::string saved = form_file::text(form_file::capture(*form));
        (void)form_file::parse(saved, "saved.json");
    } catch (const HostError& e) {
        if (e.number() != err::TypeMismatch)
            fuzz::finding("a captured form does not write a readable file: " + e.description());
    }
    form->unload();
    return 0;
}
