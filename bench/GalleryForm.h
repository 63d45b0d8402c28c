#pragma once

#include <memory>
#include <string_view>

#include "apps/lustrin/Log.h"
#include "apps/lustrin/RecordingServices.h"
#include "apps/lustrin/ScriptHost.h"
#include "hosting/HostForm.h"

namespace lustrin::bench {

// The gallery's form as `lustrin gallery` opens it: its form file and its code run by a script
// host in form mode, Form_Load done. Then its Detener button is clicked, as a user would, so that
// the timer Form_Load starts moves no bar while a benchmark measures, and the form is grown to
// the size asked for, its window frame with it. Needs installed services and a QApplication.
class GalleryForm {
public:
    GalleryForm(int width_px, int height_px);
    ~GalleryForm();
    GalleryForm(const GalleryForm&) = delete;
    GalleryForm& operator=(const GalleryForm&) = delete;

    const std::shared_ptr<HostForm>& form() const { return m_form; }
    // A control of the form by its name; throws when there is none.
    Element& control(std::string_view name) const;

private:
    Log m_log;
    RecordingServices m_unused{m_log};
    std::unique_ptr<ScriptHost> m_host;
    std::shared_ptr<HostForm> m_form;
};

}  // namespace lustrin::bench
