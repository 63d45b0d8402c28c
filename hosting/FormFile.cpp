// A form from a document and a document from a form; reading and writing the document are in
// FormFileReader.cpp and FormFileWriter.cpp.

#include "FormFile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "HostError.h"
#include "Registry.h"
#include "Text.h"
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
    // Places in the tab order wait until every control is there, and go lowest first, so that
    // each lands where the file says whatever the places of those placed after it.
    struct TabPlace {
        Element* control;
        const FormFileSetting* setting;
    };
    std::vector<TabPlace> tab_places;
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
                    if (equals_ignore_case(s.name, "TabIndex"))
                        tab_places.push_back({placed, &s});
                    else
                        at(s.where, [&] { placed->let(s.name, s.value); });
                    kept.emplace_back(s.name, s.value);
                }
                if (!c.controls.empty()) place(c.controls, placed);
            }
        };
    place(doc.controls, nullptr);
    // A place that is no number fails where it is written, in the order of the file.
    std::vector<std::pair<double, const TabPlace*>> order;
    for (const TabPlace& t : tab_places)
        at(t.setting->where, [&] { order.emplace_back(t.setting->value.to_double(), &t); });
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : order) {
        const TabPlace* t = entry.second;
        at(t->setting->where, [&] { t->control->let(t->setting->name, t->setting->value); });
    }
    return form;
}

namespace {

// The keyboard's settings that a control has other than a new one of its kind, for those that
// the file it came from did not give (those are read again by name). Tab places are written for
// every control of a container whose order is not the order the controls were placed in, which
// is the order that a file without them gives.
class KeyboardSettings {
public:
    explicit KeyboardSettings(HostForm& form) {
        std::unordered_map<const Element*, std::int16_t> placed;
        for (Element* e : form.controls()) {
            const std::int16_t n = placed[e->parent()]++;
            if (e->tab_index() != n) m_reordered.insert(e->parent());
        }
    }

    void add(const Element& e, const HostForm::Settings& given,
             std::vector<FormFileSetting>& out) const {
        const auto add_one = [&](const char* name, Variant value) {
            for (const auto& [n, v] : given)
                if (equals_ignore_case(n, name)) return;
            out.push_back({name, std::move(value), {}});
        };
        if (m_reordered.contains(e.parent())) add_one("TabIndex", Variant(e.tab_index()));
        if (e.tab_stop() != tab_stop_by_default(e.kind()))
            add_one("TabStop", Variant(e.tab_stop()));
        if (e.kind() == ElementKind::Button) {
            if (e.is_default()) add_one("Default", Variant(true));
            if (e.is_cancel()) add_one("Cancel", Variant(true));
        }
        if (e.kind() == ElementKind::TextBox && !e.password_char().empty())
            add_one("PasswordChar", Variant(e.password_char()));
    }

private:
    std::unordered_set<const Element*> m_reordered;
};

}  // namespace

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
    const KeyboardSettings keyboard(form);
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
        keyboard.add(*e, form.file_settings(*e), c.settings);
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
