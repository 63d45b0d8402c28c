#pragma once

// What a control library needs to be an in-process server: the list of its classes and the four
// exports. A library lists its classes once:
//
//     LUSTRIN_SERVER("Faldren",
//         lustrin::ServerClass::of<Progreso>("Faldren.Progreso", "{...clsid...}", "Progreso"));
//
// which defines DllRegisterServer, DllUnregisterServer, DllGetClassObject and DllCanUnloadNow.

#include <memory>
#include <string>
#include <vector>

#include "Object.h"

namespace lustrin {

struct ServerClass {
    const char* progid;
    const char* clsid;
    const char* class_name;
    ObjectRef (*create)();
    const TypeInfo& (*type_info)();

    template <class T>
    static ServerClass of(const char* progid, const char* clsid, const char* class_name) {
        return ServerClass{progid, clsid, class_name,
                           [] { return ObjectRef(std::make_shared<T>()); },
                           []() -> const TypeInfo& { return T::static_type_info(); }};
    }
};

// The class object that DllGetClassObject hands out.
struct ClassObject {
    const ServerClass* cls;
};

// Result codes of the exports, as an in-process server reports them.
inline constexpr int S_OK_ = 0;
inline constexpr int SELFREG_E_CLASS_ = int(0x80040201u);
inline constexpr int CLASS_E_CLASSNOTAVAILABLE_ = int(0x80040111u);
inline constexpr int S_FALSE_ = 1;

namespace server {
// `anchor` is any address inside the library, used to find the library's own path.
int register_server(const char* type_library, const std::vector<ServerClass>& classes,
                    const void* anchor);
int unregister_server(const void* anchor);
int get_class_object(const std::vector<ServerClass>& classes, const char* clsid_or_progid,
                     const ClassObject** out);
// Live objects of the library; the host may unload it when none remain.
int can_unload_now();
}  // namespace server

}  // namespace lustrin

#define LUSTRIN_SERVER(type_library, ...)                                               \
    namespace {                                                                         \
    const std::vector<lustrin::ServerClass>& lustrin_server_classes() {                 \
        static const std::vector<lustrin::ServerClass> classes{__VA_ARGS__};            \
        return classes;                                                                 \
    }                                                                                   \
    }                                                                                   \
    extern "C" __attribute__((visibility("default"))) int DllRegisterServer() {         \
        return lustrin::server::register_server(                                        \
            type_library, lustrin_server_classes(),                                     \
            reinterpret_cast<const void*>(&DllRegisterServer));                         \
    }                                                                                   \
    extern "C" __attribute__((visibility("default"))) int DllUnregisterServer() {       \
        return lustrin::server::unregister_server(                                      \
            reinterpret_cast<const void*>(&DllUnregisterServer));                       \
    }                                                                                   \
    extern "C" __attribute__((visibility("default"))) int DllGetClassObject(            \
        const char* clsid, const lustrin::ClassObject** out) {                          \
        return lustrin::server::get_class_object(lustrin_server_classes(), clsid, out); \
    }                                                                                   \
    extern "C" __attribute__((visibility("default"))) int DllCanUnloadNow() {           \
        return lustrin::server::can_unload_now();                                       \
    }
