#include "power/inhibitions.h"

#include "power/bus_link.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace layer {

namespace {

const char serviceName[] = "org.freedesktop.ScreenSaver";
const char interfaceName[] = "org.freedesktop.ScreenSaver";
// Sessions put the service at one of these paths; the first is the usual one.
const char* const objectPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

// The service is there, but not at this path: the next one may be it.
bool serviceLacksPath(const BusReply& reply) {
    const std::string& name = reply.errorName;
    return reply.answer == BusAnswer::Refused &&
           (name == DBUS_ERROR_UNKNOWN_OBJECT || name == DBUS_ERROR_UNKNOWN_METHOD ||
            name == DBUS_ERROR_UNKNOWN_INTERFACE);
}

} // namespace

SessionInhibition inhibitSessionScreenSaver(const char* application, const char* reason) {
    SessionInhibition inhibition;
    if (!busConnection(MessageBus::Session))
        return inhibition;
    BusReply reply;
    for (const char* path : objectPaths) {
        DBusMessage* call =
            dbus_message_new_method_call(serviceName, path, interfaceName, "Inhibit");
        if (!call || !dbus_message_append_args(call, DBUS_TYPE_STRING, &application,
                                               DBUS_TYPE_STRING, &reason, DBUS_TYPE_INVALID)) {
            if (call)
                dbus_message_unref(call);
            return inhibition;
        }
        reply = callBus(MessageBus::Session, call);
        if (serviceLacksPath(reply))
            continue;
        if (reply.answer != BusAnswer::Replied)
            break;
        dbus_uint32_t cookie = 0;
        if (dbus_message_get_args(reply.message.get(), nullptr, DBUS_TYPE_UINT32, &cookie,
                                  DBUS_TYPE_INVALID)) {
            inhibition.held = true;
            inhibition.cookie = cookie;
            inhibition.objectPath = path;
            inhibition.connection = busConnectionNumber(MessageBus::Session);
        }
        return inhibition;
    }
    sayWhyNot(reply);
    return inhibition;
}

void releaseSessionScreenSaver(SessionInhibition& inhibition) {
    if (!inhibition.held)
        return;
    // Cleared before the early returns below, so a second release does nothing however this one
    // ends.
    inhibition.held = false;
    // Through a lost connection the inhibition is gone already.
    if (!existingBusConnection(MessageBus::Session) ||
        busConnectionNumber(MessageBus::Session) != inhibition.connection)
        return;
    DBusMessage* call = dbus_message_new_method_call(serviceName, inhibition.objectPath,
                                                     interfaceName, "UnInhibit");
    dbus_uint32_t cookie = inhibition.cookie;
    if (call && !dbus_message_append_args(call, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID)) {
        dbus_message_unref(call);
        return;
    }
    sendWithoutReply(MessageBus::Session, call);
}

int takeSleepLock(const char* who, const char* why) {
    DBusConnection* connection = busConnection(MessageBus::System);
    if (!connection || !dbus_connection_can_send_type(connection, DBUS_TYPE_UNIX_FD))
        return -1;
    DBusMessage* call =
        dbus_message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "Inhibit");
    const char* what = "sleep:idle";
    const char* mode = "block";
    if (!call || !dbus_message_append_args(call, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who,
                                           DBUS_TYPE_STRING, &why, DBUS_TYPE_STRING, &mode,
                                           DBUS_TYPE_INVALID)) {
        if (call)
            dbus_message_unref(call);
        return -1;
    }
    const BusReply reply = callBus(MessageBus::System, call);
    if (reply.answer != BusAnswer::Replied) {
        sayWhyNot(reply);
        return -1;
    }
    int lock = -1;
    if (!dbus_message_get_args(reply.message.get(), nullptr, DBUS_TYPE_UNIX_FD, &lock,
                               DBUS_TYPE_INVALID))
        lock = -1;
    // Programs we start must not keep the lock alive after us.
    if (lock >= 0)
        fcntl(lock, F_SETFD, fcntl(lock, F_GETFD) | FD_CLOEXEC);
    return lock;
}

// Resets the caller's variable to -1, so a repeated call cannot close a descriptor number reused
// since.
void releaseSleepLock(int& lock) {
    if (lock < 0)
        return;
    close(lock);
    lock = -1;
}

} // namespace layer
