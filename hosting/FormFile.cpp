// A form from a document and a document from a form; reading and writing the document are in
// FormFileReader.cpp and FormFileWriter.cpp.

#include "FormFile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "HostError.h"
#include "Registry.h"
#include "UserControl.h"

namespace lustrin::form_file {

std::shared_ptr<HostForm> build(const FormFileDocument& doc, const BeforePlace& before,
                                bool user_mode, std::vector<HostError>* left_out) {
    auto form = std::make_shared<HostForm>(doc.name);
    form->set_user_mode(user_mode);
    form->client().set_scale_mode(doc.scale);
    form->set_left(doc.left);
    form->set_top(doc.top);
    form->set_width(doc.width);
    form->set_height(doc.height);
    form->set_caption(doc.caption);
    form->set_borderless(doc.borderless);
    // Errors keep their number and say where in the file they come from.
    const auto at = [](const std::string& where, auto&& step) {
        try {
            step();
        } catch (const HostError& e) {
            throw HostError(e.number(), where + ": " + e.description());
        }
    };
    // Each control is placed with its settings, then what it holds, inside it.
    const std::function<void(const std::vector<FormFileControl>&, Element*)> place =
        [&](const std::vector<FormFileControl>& list, Element* container) {
            for (const FormFileControl& c : list) {
                Element* placed = nullptr;
                Placement where = c.at;
                where.container = container;
                at(c.where, [&] {
                    if (c.progid.empty()) {
                        placed = &form->add_element(c.kind, c.name, where);
                        return;
                    }
                    ObjectRef object;
                    try {
                        object = create_object(c.progid);
                    } catch (const HostError& e) {
                        if (!left_out || e.number() != err::CantCreateObject) throw;
                        left_out->emplace_back(e.number(), c.where + ": " + e.description());
                        return;
                    }
                    if (before) before(object, c.name);
                    // The bag is the control's to read, not the document's to change.
                    PropertyBag bag = c.bag;
                    placed = &form->add_control(object, c.progid, c.name, where,
                                                c.stored ? &bag : nullptr);
                });
                if (!placed) continue;  // left out
                HostForm::Settings& kept = form->file_settings(*placed);
                for (const FormFileSetting& s : c.settings) {
                    at(s.where, [&] { placed->let(s.name, s.value); });
                    kept.emplace_back(s.name, s.value);
                }
                if (!c.controls.empty()) place(c.controls, placed);
            }
        };
    place(doc.controls, nullptr);
    return form;
}

FormFileDocument capture(HostForm& form) {
    FormFileDocument doc;
    doc.name = form.name();
    doc.caption = form.caption();
    doc.left = form.left();
    doc.top = form.top();
    doc.width = form.width();
    doc.height = form.height();
    doc.borderless = form.borderless();
    doc.scale = form.client().scale_mode();
    // Every control first, with the place in the list of the container that holds it (-1: the
    // form's client area). A container is placed before what it holds.
    std::vector<FormFileControl> all;
    std::vector<std::ptrdiff_t> holder;
    std::unordered_map<const Element*, std::ptrdiff_t> index;
    all.reserve(form.controls().size());
    for (Element* e : form.controls()) {
        FormFileControl c;
        c.name = e->display_name();
        c.kind = e->kind();
        c.at = Placement{e->left(), e->top(), e->width(), e->height(), e->tag()};
        if (e->kind() == ElementKind::Control) {
            c.progid = e->progid();
            c.stored = dynamic_cast<UserControl*>(e->object().get()) != nullptr;
            if (c.stored) form.save_control(*e, c.bag);
        }
        for (const auto& [name, loaded] : form.file_settings(*e)) {
            Variant now = loaded;
            try {
                Variant read = e->get(name);
                if (read.type() != VarType::Object && read.type() != VarType::Picture)
                    now = std::move(read);
            } catch (const HostError&) {
                // A write-only property: what the file said is all there is to know.
            }
            c.settings.push_back({name, std::move(now), {}});
        }
        const auto in = index.find(e->parent());
        holder.push_back(in == index.end() ? -1 : in->second);
        index.emplace(e, std::ptrdiff_t(all.size()));
        all.push_back(std::move(c));
    }
    // Then into their containers from the last one back, so that what a control holds is in it
    // before the control itself moves; each list is turned round again at the end.
    for (std::size_t i = all.size(); i-- > 0;) {
        std::reverse(all[i].controls.begin(), all[i].controls.end());
        auto& list = holder[i] < 0 ? doc.controls : all[std::size_t(holder[i])].controls;
        list.push_back(std::move(all[i]));
    }
    std::reverse(doc.controls.begin(), doc.controls.end());
    return doc;
}

std::shared_ptr<HostForm> load(const std::string& path, const BeforePlace& before, bool user_mode,
                               std::vector<HostError>* left_out) {
    return build(parse(read_text(path), std::filesystem::path(path).filename().string()), before,
                 user_mode, left_out);
}

}  // namespace lustrin::form_file
