#pragma once
// Where the broker is, as the user gives it on the command line:
//   mqtt://HOST[:PORT]           plain MQTT, port 1883 unless given
//   mqtts://HOST[:PORT]          MQTT over TLS, port 8883 unless given
//   mqtt://USER@HOST:PORT        logging in as USER; the password is never part of the address
// HOST is a name, an IPv4 address or a bracketed IPv6 address ("mqtt://[::1]:1883").
#include <QString>
#include <QtGlobal>

#include <optional>

namespace mqtt {

inline constexpr quint16 kPlainPort = 1883;
inline constexpr quint16 kTlsPort = 8883;

struct BrokerAddress {
    QString host; // without brackets: "::1"
    quint16 port = kPlainPort;
    bool tls = false;
    QString user; // empty: no login

    // The address again, with the user and without any secret: "mqtts://hotel@broker.lan:8883".
    QString url() const;
    friend bool operator==(const BrokerAddress&, const BrokerAddress&) = default;
};

// Why an address is refused, so that the caller words it for the user.
enum class AddressProblem {
    NotAnAddress,     // not of the forms above: another scheme, no host, a path, a bad port
    PasswordInAddress, // "mqtt://user:secret@host": it would show in the process list
};

struct ParsedBrokerAddress {
    std::optional<BrokerAddress> address;
    AddressProblem problem = AddressProblem::NotAnAddress; // when there is no address
};

//   parseBrokerAddress("mqtt://hotel@127.0.0.1") -> {"127.0.0.1", 1883, false, "hotel"}
//   parseBrokerAddress("mqtts://[::1]:9000")     -> {"::1", 9000, true, ""}
//   parseBrokerAddress("http://host"), ("mqtt://host/x"), ("mqtt://host:0") -> NotAnAddress
//   parseBrokerAddress("mqtt://u:p@host")        -> PasswordInAddress
ParsedBrokerAddress parseBrokerAddress(const QString& text);

} // namespace mqtt
