#pragma once

// What the fuzz targets share: a headless host to run in, and values drawn from the fuzzer's
// bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosting/Variant.h"
#include "testing/FakeServices.h"

namespace lustrin::fuzz {

// Once per process: an offscreen Qt application (image plugins, fonts), Qt's messages kept off
// standard error, the headless services installed, and the build's own registry of classes
// when none is set. Returns the services, which live as long as the process.
test::FakeServices& start_headless_host();

// A value of any of the runtime's types, biased towards the edges: NaN, infinities, the limits
// of each integer type, texts that look like numbers, invalid UTF-8, and the objects and
// pictures given.
Variant any_variant(FuzzedDataProvider& in, const std::vector<ObjectRef>& objects = {},
                    const std::vector<PictureRef>& pictures = {});

// A short text: a known word from `words`, or raw bytes (which may be invalid UTF-8).
std::string any_text(FuzzedDataProvider& in, const std::vector<std::string>& words = {});

// Stops the process as a finding: libFuzzer keeps the input that got here.
[[noreturn]] void finding(const std::string& what);

}  // namespace lustrin::fuzz
