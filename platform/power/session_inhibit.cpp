/*
 * Holds off the session's screen saver with a call that waits for its reply, and lets it go with
 * one that does not. The inhibition struct carries all the state between the two: the cookie names
 * the request, the path says where it was accepted, and the connection number shows whether the
 * cookie still counts.
 */
#include "power/session_inhibit.h"

#include "power/bus_link.h"

#include <string>

namespace {

const char serviceName[] = "org.freedesktop.ScreenSaver";
const char interfaceName[] = "org.freedesktop.ScreenSaver";
// Sessions put the service at one of these paths; the first is the usual one.
const char* const objectPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

bool serviceLacksPath(const std::string& errorName) {
    return errorName == DBUS_ERROR_UNKNOWN_OBJECT || errorName == DBUS_ERROR_UNKNOWN_METHOD ||
           errorName == DBUS_ERROR_UNKNOWN_INTERFACE;
}

} // namespace

SessionInhibition inhibitSessionScreenSaver(const char* application, const char* reason) {
    SessionInhibition inhibition;
    DBusConnection* connection = busConnection(MessageBus::Session);
    if (!connection)
        return inhibition;
    // An unknown first path sends the loop on to /ScreenSaver; a reply or any other error ends it,
    // so at most one inhibition is taken.
    for (const char* path : objectPaths) {
        DBusMessage* call =
            dbus_message_new_method_call(serviceName, path, interfaceName, "Inhibit");
        if (!call || !dbus_message_append_args(call, DBUS_TYPE_STRING, &application,
                                               DBUS_TYPE_STRING, &reason, DBUS_TYPE_INVALID)) {
            if (call)
                dbus_message_unref(call);
            return inhibition;
        }
        std::string errorName;
        DBusMessage* reply = callWithShortTimeout(connection, call, &errorName);
        if (!reply) {
            if (serviceLacksPath(errorName))
                continue;
            return inhibition; // no such service, or it does not answer
        }
        dbus_uint32_t cookie = 0;
        if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID)) {
            inhibition.held = true;
            inhibition.cookie = cookie;
            // Points at a string literal, so it needs no freeing and stays valid in copies of the
            // struct.
            inhibition.objectPath = path;
            inhibition.connection = busConnectionNumber(MessageBus::Session);
        }
        dbus_message_unref(reply);
        return inhibition;
    }
    return inhibition;
}

void releaseSessionScreenSaver(SessionInhibition& inhibition) {
    if (!inhibition.held)
        return;
    inhibition.held = false;
    // Through a lost connection the inhibition is gone already.
    DBusConnection* connection = existingBusConnection(MessageBus::Session);
    // An inhibition taken through connection 1 is not released through connection 2, where its
    // cookie has no meaning.
    if (!connection || busConnectionNumber(MessageBus::Session) != inhibition.connection)
        return;
    DBusMessage* call = dbus_message_new_method_call(serviceName, inhibition.objectPath,
                                                     interfaceName, "UnInhibit");
    // libdbus reads the value through its address, so it is copied into a variable of the exact
    // wire type.
    dbus_uint32_t cookie = inhibition.cookie;
    if (call && !dbus_message_append_args(call, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID)) {
        dbus_message_unref(call);
        return;
    }
    sendWithoutReply(connection, call);
}
