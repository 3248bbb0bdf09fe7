// Types keys and clicks through a Wayland compositor, as a user's keyboard and
// mouse would, so the compositor's own focus and bindings decide where they go
// (XTEST into Xwayland would pass them by).
//
//   compositor_input mutter W H   org.gnome.Mutter.RemoteDesktop on the session bus,
//                                 for an output of W x H pixels
//   compositor_input kwin         org_kde_kwin_fake_input on WAYLAND_DISPLAY
//
// One command a line on stdin, one answer a line on stdout ("ok" or "error ..."):
//   key NAME          a key, or a chord such as alt+F4 (modifiers first, released last)
//   click X Y         the left button at output pixel (X, Y)
// "ready" comes first, once the input device exists and has typed a Shift:
// Xwayland drops the first key press of each new virtual keyboard.
#include "fake-input-client-protocol.h"

#include <dbus/dbus.h>
#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <X11/keysym.h>

#include <strings.h>
#include <time.h>

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct KeyName {
    const char* name;
    unsigned keysym;  // for mutter
    unsigned keycode; // evdev, for kwin
};

const KeyName keyNames[] = {
    {"Escape", XK_Escape, KEY_ESC},
    {"Return", XK_Return, KEY_ENTER},
    {"Tab", XK_Tab, KEY_TAB},
    {"space", XK_space, KEY_SPACE},
    {"BackSpace", XK_BackSpace, KEY_BACKSPACE},
    {"Left", XK_Left, KEY_LEFT},
    {"Right", XK_Right, KEY_RIGHT},
    {"Up", XK_Up, KEY_UP},
    {"Down", XK_Down, KEY_DOWN},
    {"F1", XK_F1, KEY_F1},
    {"F4", XK_F4, KEY_F4},
    {"F11", XK_F11, KEY_F11},
    {"a", XK_a, KEY_A},
    {"q", XK_q, KEY_Q},
    {"x", XK_x, KEY_X},
    {"alt", XK_Alt_L, KEY_LEFTALT},
    {"shift", XK_Shift_L, KEY_LEFTSHIFT},
    {"ctrl", XK_Control_L, KEY_LEFTCTRL},
    {"super", XK_Super_L, KEY_LEFTMETA},
};

const KeyName* findKey(const std::string& name) {
    for (const KeyName& key : keyNames)
        if (strcasecmp(key.name, name.c_str()) == 0)
            return &key;
    return nullptr;
}

void pause(long milliseconds) {
    struct timespec t = {milliseconds / 1000, (milliseconds % 1000) * 1000 * 1000};
    nanosleep(&t, nullptr);
}

class InputDevice {
  public:
    virtual ~InputDevice() = default;
    virtual bool key(const KeyName& key, bool pressed, std::string* why) = 0;
    virtual bool moveTo(double x, double y, std::string* why) = 0;
    virtual bool leftButton(bool pressed, std::string* why) = 0;
};

// A RemoteDesktop session of mutter's. The session belongs to the D-Bus
// connection that made it and ends with it: one connection for the whole run.
class MutterInput : public InputDevice {
  public:
    MutterInput(double width, double height) : outputWidth(width), outputHeight(height) {}
    bool open(std::string* why) {
        DBusError error;
        dbus_error_init(&error);
        bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        if (!bus) {
            *why = std::string("no session bus: ") + error.message;
            dbus_error_free(&error);
            return false;
        }
        dbus_connection_set_exit_on_disconnect(bus, false);
        DBusMessage* reply =
            call(dbus_message_new_method_call("org.gnome.Mutter.RemoteDesktop",
                                              "/org/gnome/Mutter/RemoteDesktop",
                                              "org.gnome.Mutter.RemoteDesktop", "CreateSession"),
                 why);
        if (!reply)
            return false;
        const char* path = nullptr;
        if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &path,
                                   DBUS_TYPE_INVALID)) {
            dbus_message_unref(reply);
            *why = "CreateSession gave no session path";
            return false;
        }
        session = path;
        dbus_message_unref(reply);
        return sessionCall("Start", why, DBUS_TYPE_INVALID);
    }
    ~MutterInput() override {
        if (bus) {
            std::string ignored;
            if (!session.empty())
                sessionCall("Stop", &ignored, DBUS_TYPE_INVALID);
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
        }
    }
    bool key(const KeyName& key, bool pressed, std::string* why) override {
        dbus_uint32_t keysym = key.keysym;
        dbus_bool_t state = pressed;
        return sessionCall("NotifyKeyboardKeysym", why, DBUS_TYPE_UINT32, &keysym,
                           DBUS_TYPE_BOOLEAN, &state, DBUS_TYPE_INVALID);
    }
    // Absolute motion needs a screencast stream (and so PipeWire): relative
    // motion far down and right first pins the pointer to the output's last
    // pixel (the top-left corner would open the shell's overview). From there
    // the pointer glides to (x, y) in steps a frame or so apart, as a mouse's
    // motion comes: where the pin and one jump reached mutter 48 together, it
    // drew its cursor at (x, y) but Xwayland's pointer stayed where it was, so
    // the frames client never saw the click on its close button.
    bool moveTo(double x, double y, std::string* why) override {
        double towardsCorner = 100000;
        if (!sessionCall("NotifyPointerMotionRelative", why, DBUS_TYPE_DOUBLE, &towardsCorner,
                         DBUS_TYPE_DOUBLE, &towardsCorner, DBUS_TYPE_INVALID))
            return false;
        // Whole pixels each step, so that the pointer ends on (x, y) exactly.
        double atX = outputWidth - 1, atY = outputHeight - 1;
        for (int step = 1; step <= glideSteps; ++step) {
            pause(glideStepMilliseconds);
            const double nextX =
                std::round(outputWidth - 1 + (x - (outputWidth - 1)) * step / glideSteps);
            const double nextY =
                std::round(outputHeight - 1 + (y - (outputHeight - 1)) * step / glideSteps);
            double dx = nextX - atX, dy = nextY - atY;
            if (!sessionCall("NotifyPointerMotionRelative", why, DBUS_TYPE_DOUBLE, &dx,
                             DBUS_TYPE_DOUBLE, &dy, DBUS_TYPE_INVALID))
                return false;
            atX = nextX;
            atY = nextY;
        }
        return true;
    }
    bool leftButton(bool pressed, std::string* why) override {
        dbus_int32_t button = BTN_LEFT;
        dbus_bool_t state = pressed;
        return sessionCall("NotifyPointerButton", why, DBUS_TYPE_INT32, &button, DBUS_TYPE_BOOLEAN,
                           &state, DBUS_TYPE_INVALID);
    }

  private:
    DBusMessage* call(DBusMessage* message, std::string* why) {
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, message, 5000, &error);
        dbus_message_unref(message);
        if (!reply) {
            *why = std::string(error.name) + ": " + error.message;
            dbus_error_free(&error);
        }
        return reply;
    }
    bool sessionCall(const char* method, std::string* why, int firstType, ...) {
        DBusMessage* message =
            dbus_message_new_method_call("org.gnome.Mutter.RemoteDesktop", session.c_str(),
                                         "org.gnome.Mutter.RemoteDesktop.Session", method);
        va_list arguments;
        va_start(arguments, firstType);
        const bool built = dbus_message_append_args_valist(message, firstType, arguments);
        va_end(arguments);
        if (!built) {
            dbus_message_unref(message);
            *why = std::string("cannot build ") + method;
            return false;
        }
        DBusMessage* reply = call(message, why);
        if (!reply) {
            *why = std::string(method) + ": " + *why;
            return false;
        }
        dbus_message_unref(reply);
        return true;
    }

    static constexpr int glideSteps = 8;
    static constexpr long glideStepMilliseconds = 20;
    double outputWidth, outputHeight;
    DBusConnection* bus = nullptr;
    std::string session;
};

// kwin's fake-input protocol: a roundtrip after each request, so that kwin has
// handled it before the answer goes back.
class KwinInput : public InputDevice {
  public:
    bool open(std::string* why) {
        display = wl_display_connect(nullptr);
        if (!display) {
            *why = "cannot connect to the Wayland display";
            return false;
        }
        wl_registry* registry = wl_display_get_registry(display);
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* announcer, uint32_t name, const char* interface,
               uint32_t version) {
                auto* self = static_cast<KwinInput*>(data);
                if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
                    self->fakeInput = static_cast<org_kde_kwin_fake_input*>(
                        wl_registry_bind(announcer, name, &org_kde_kwin_fake_input_interface,
                                         version < 4 ? version : 4));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(display);
        wl_registry_destroy(registry);
        if (!fakeInput) {
            *why = "the compositor offers no org_kde_kwin_fake_input";
            return false;
        }
        if (org_kde_kwin_fake_input_get_version(fakeInput) < 4) {
            *why = "org_kde_kwin_fake_input below version 4 has no keyboard_key";
            return false;
        }
        org_kde_kwin_fake_input_authenticate(fakeInput, "intro tests",
                                             "types keys and clicks as a user would");
        return roundtrip(why);
    }
    ~KwinInput() override {
        if (fakeInput)
            org_kde_kwin_fake_input_destroy(fakeInput);
        if (display)
            wl_display_disconnect(display);
    }
    bool key(const KeyName& key, bool pressed, std::string* why) override {
        org_kde_kwin_fake_input_keyboard_key(fakeInput, key.keycode, pressed ? 1 : 0);
        return roundtrip(why);
    }
    bool moveTo(double x, double y, std::string* why) override {
        org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_double(x),
                                                        wl_fixed_from_double(y));
        return roundtrip(why);
    }
    bool leftButton(bool pressed, std::string* why) override {
        org_kde_kwin_fake_input_button(fakeInput, BTN_LEFT, pressed ? 1 : 0);
        return roundtrip(why);
    }

  private:
    bool roundtrip(std::string* why) {
        if (wl_display_roundtrip(display) < 0) {
            *why = "the Wayland connection broke";
            return false;
        }
        return true;
    }
    wl_display* display = nullptr;
    org_kde_kwin_fake_input* fakeInput = nullptr;
};

// A key held briefly, as a finger does: some clients read state, not events.
constexpr long holdMilliseconds = 40;

bool typeChord(InputDevice& device, const std::string& chord, std::string* why) {
    std::vector<const KeyName*> keys;
    std::stringstream parts(chord);
    std::string part;
    while (std::getline(parts, part, '+')) {
        const KeyName* key = findKey(part);
        if (!key) {
            *why = "unknown key " + part;
            return false;
        }
        keys.push_back(key);
    }
    if (keys.empty()) {
        *why = "no key named";
        return false;
    }
    for (const KeyName* key : keys)
        if (!device.key(*key, true, why))
            return false;
    pause(holdMilliseconds);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        if (!device.key(**key, false, why))
            return false;
    return true;
}

bool click(InputDevice& device, double x, double y, std::string* why) {
    if (!device.moveTo(x, y, why))
        return false;
    pause(holdMilliseconds);
    if (!device.leftButton(true, why))
        return false;
    pause(holdMilliseconds);
    return device.leftButton(false, why);
}

bool run(InputDevice& device, const std::string& line, std::string* why) {
    std::stringstream words(line);
    std::string command;
    words >> command;
    if (command == "key") {
        std::string chord;
        words >> chord;
        return typeChord(device, chord, why);
    }
    if (command == "click") {
        double x = 0, y = 0;
        if (!(words >> x >> y)) {
            *why = "click needs X and Y";
            return false;
        }
        return click(device, x, y, why);
    }
    *why = "unknown command " + command;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const std::string backend = argc >= 2 ? argv[1] : "";
    std::unique_ptr<InputDevice> device;
    std::string why;
    if (backend == "mutter" && argc == 4 && std::atof(argv[2]) > 0 && std::atof(argv[3]) > 0) {
        auto mutter = std::make_unique<MutterInput>(std::atof(argv[2]), std::atof(argv[3]));
        if (mutter->open(&why))
            device = std::move(mutter);
    } else if (backend == "kwin" && argc == 2) {
        auto kwin = std::make_unique<KwinInput>();
        if (kwin->open(&why))
            device = std::move(kwin);
    } else {
        why = "usage: compositor_input mutter WIDTH HEIGHT | kwin";
    }
    if (!device || !typeChord(*device, "shift", &why)) {
        std::cout << "error " << why << std::endl;
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty())
            continue;
        if (run(*device, line, &why))
            std::cout << "ok" << std::endl;
        else
            std::cout << "error " << why << std::endl;
    }
    return 0;
}
