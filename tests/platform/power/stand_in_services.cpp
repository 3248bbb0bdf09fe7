#include "stand_in_services.h"

namespace power_testing {

const char screenSaverService[] = "org.freedesktop.ScreenSaver";
const char screenSaverPath[] = "/org/freedesktop/ScreenSaver";
const char logindService[] = "org.freedesktop.login1";
const char logindPath[] = "/org/freedesktop/login1";
const char logindManager[] = "org.freedesktop.login1.Manager";

namespace {

const char python[] = "/usr/bin/python3"; // the distribution's, which has dbusmock
const char mockInterface[] = "org.freedesktop.DBus.Mock";

std::vector<std::string> dbusmock(const TestBus& bus, std::vector<std::string> arguments) {
    std::vector<std::string> argv = {python, "-m", "dbusmock",
                                     bus.kind == "system" ? "--system" : "--session"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

std::string stringAt(DBusMessageIter* it) {
    const char* s = "";
    if (dbus_message_iter_get_arg_type(it) == DBUS_TYPE_STRING)
        dbus_message_iter_get_basic(it, &s);
    dbus_message_iter_next(it);
    return s;
}

unsigned unsignedAt(DBusMessageIter* it) {
    dbus_uint32_t v = 0;
    if (dbus_message_iter_get_arg_type(it) == DBUS_TYPE_UINT32)
        dbus_message_iter_get_basic(it, &v);
    dbus_message_iter_next(it);
    return v;
}

// Calls `visit` with an iterator into each struct of the reply's array.
template <typename Visit> void forEachStruct(DBusMessage* reply, Visit visit) {
    if (!reply)
        return;
    DBusMessageIter top, array;
    if (dbus_message_iter_init(reply, &top) &&
        dbus_message_iter_get_arg_type(&top) == DBUS_TYPE_ARRAY) {
        dbus_message_iter_recurse(&top, &array);
        while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT) {
            DBusMessageIter fields;
            dbus_message_iter_recurse(&array, &fields);
            visit(&fields);
            dbus_message_iter_next(&array);
        }
    }
    dbus_message_unref(reply);
}

} // namespace

bool startScreenSaverService(TestBus& session) {
    return startService(session, screenSaverService,
                        dbusmock(session, {"--template", SCREENSAVER_MOCK_TEMPLATE}));
}

bool startLogindService(TestBus& system) {
    return startService(system, logindService, dbusmock(system, {"--template", "logind"}));
}

bool startOneMethodService(TestBus& bus, const OneMethod& service) {
    if (!startService(bus, service.name,
                      dbusmock(bus, {service.name, service.path, service.interface})))
        return false;
    DBusMessage* add = dbus_message_new_method_call(service.name.c_str(), service.path.c_str(),
                                                    mockInterface, "AddMethod");
    const char* fields[] = {service.interface.c_str(), service.method.c_str(),
                            service.inSignature.c_str(), service.outSignature.c_str(),
                            service.code.c_str()};
    dbus_message_append_args(add, DBUS_TYPE_STRING, &fields[0], DBUS_TYPE_STRING, &fields[1],
                             DBUS_TYPE_STRING, &fields[2], DBUS_TYPE_STRING, &fields[3],
                             DBUS_TYPE_STRING, &fields[4], DBUS_TYPE_INVALID);
    DBusMessage* reply = callOnBus(bus.address, add);
    if (!reply)
        return false;
    dbus_message_unref(reply);
    return true;
}

std::string refusalCode(const std::string& errorName, const std::string& message) {
    return "raise dbus.exceptions.DBusException('" + message + "', name='" + errorName + "')";
}

std::vector<SessionInhibitionSeen> sessionInhibitions(const std::string& address) {
    std::vector<SessionInhibitionSeen> seen;
    DBusMessage* message = dbus_message_new_method_call(screenSaverService, screenSaverPath,
                                                        mockInterface, "ListInhibitions");
    forEachStruct(callOnBus(address, message), [&](DBusMessageIter* fields) {
        SessionInhibitionSeen s;
        s.cookie = unsignedAt(fields);
        s.application = stringAt(fields);
        s.reason = stringAt(fields);
        seen.push_back(s);
    });
    return seen;
}

std::vector<SleepInhibitorSeen> logindInhibitors(const std::string& address) {
    std::vector<SleepInhibitorSeen> seen;
    DBusMessage* message =
        dbus_message_new_method_call(logindService, logindPath, logindManager, "ListInhibitors");
    forEachStruct(callOnBus(address, message), [&](DBusMessageIter* fields) {
        SleepInhibitorSeen s;
        s.what = stringAt(fields);
        s.who = stringAt(fields);
        s.why = stringAt(fields);
        s.mode = stringAt(fields);
        seen.push_back(s);
    });
    return seen;
}

std::vector<CallSeen> callsTo(const std::string& address, const char* service, const char* path) {
    std::vector<CallSeen> seen;
    DBusMessage* message = dbus_message_new_method_call(service, path, mockInterface, "GetCalls");
    // Each entry: (timestamp, method name, arguments as variants).
    forEachStruct(callOnBus(address, message), [&](DBusMessageIter* fields) {
        CallSeen c;
        dbus_message_iter_next(fields);
        c.method = stringAt(fields);
        if (dbus_message_iter_get_arg_type(fields) == DBUS_TYPE_ARRAY) {
            DBusMessageIter arguments;
            dbus_message_iter_recurse(fields, &arguments);
            while (dbus_message_iter_get_arg_type(&arguments) == DBUS_TYPE_VARIANT) {
                DBusMessageIter value;
                dbus_message_iter_recurse(&arguments, &value);
                if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_UINT32)
                    c.numbers.push_back(unsignedAt(&value));
                dbus_message_iter_next(&arguments);
            }
        }
        seen.push_back(c);
    });
    return seen;
}

} // namespace power_testing
