'''Stand-in for a desktop session's screen-saver service on a private session
bus: keeps the inhibitions it is given, lists them, and drops a caller's
inhibitions when the caller leaves the bus, as the real services do.'''

import dbus
from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False


def load(mock, _parameters):
    mock.inhibitions = {}
    mock.next_cookie = 1

    def name_owner_changed(name, _old_owner, new_owner):
        if new_owner:
            return
        for cookie in [c for c, entry in mock.inhibitions.items() if entry[2] == name]:
            del mock.inhibitions[cookie]

    mock.connection.add_signal_receiver(name_owner_changed, signal_name='NameOwnerChanged',
                                        dbus_interface='org.freedesktop.DBus',
                                        path='/org/freedesktop/DBus')


@dbus.service.method(MAIN_IFACE, in_signature='ss', out_signature='u', sender_keyword='sender')
def Inhibit(self, application, reason, sender=None):
    cookie = self.next_cookie
    self.next_cookie += 1
    self.inhibitions[cookie] = (str(application), str(reason), str(sender))
    return dbus.UInt32(cookie)


@dbus.service.method(MAIN_IFACE, in_signature='u', out_signature='', sender_keyword='sender')
def UnInhibit(self, cookie, sender=None):
    entry = self.inhibitions.get(int(cookie))
    if entry and entry[2] == str(sender):
        del self.inhibitions[int(cookie)]


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(uss)')
def ListInhibitions(self):
    return [(dbus.UInt32(c), e[0], e[1]) for c, e in sorted(self.inhibitions.items())]
