// vorfjp-web's command line, the rule that keeps it off the network without a password, and the
// Host values it answers to.
#include "webd/web_options.h"

#include <QCommandLineParser>

#include <gtest/gtest.h>

namespace {

webd::ParsedWebCommandLine parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    return webd::parseWebCommandLine(parser, QStringList{QStringLiteral("vorfjp-web")} + arguments);
}

TEST(WebOptionsTest, WithoutOptionsItServesOnLoopbackAsVorfjpSendWouldSend)
{
    const webd::ParsedWebCommandLine parsed = parse({});
    ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
    const webd::WebOptions& options = *parsed.options;
    EXPECT_EQ(options.listen.address, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(options.listen.port, 8417);
    EXPECT_EQ(options.port, std::nullopt);
    EXPECT_EQ(options.deviceId, 255);
    EXPECT_EQ(options.contentFile, std::nullopt);
    EXPECT_TRUE(options.allowHosts.isEmpty());
    EXPECT_FALSE(options.setPassword);
    EXPECT_EQ(options.newTokenName, std::nullopt);
}

TEST(WebOptionsTest, ReadsEveryOption)
{
    const webd::ParsedWebCommandLine parsed =
        parse({"--listen", "[::1]:9000", "--port", "rfc2217://lobby-pc:7000", "--device", "0012", "--content",
               "/srv/VorFjp.ini", "--allow-host", "Board.LAN", "--allow-host", "proxy.lan:443"});
    ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
    EXPECT_EQ(parsed.options->listen.address, QHostAddress(QStringLiteral("::1")));
    EXPECT_EQ(parsed.options->listen.port, 9000);
    EXPECT_EQ(parsed.options->port, QStringLiteral("rfc2217://lobby-pc:7000"));
    EXPECT_EQ(parsed.options->deviceId, 12);
    EXPECT_EQ(parsed.options->contentFile, QStringLiteral("/srv/VorFjp.ini"));
    EXPECT_EQ(parsed.options->allowHosts, (QStringList{"board.lan", "proxy.lan:443"}));

    const webd::ParsedWebCommandLine tls =
        parse({"--tls-cert", "/etc/board.crt", "--tls-key", "/etc/board.key", "--trust-proxy", "192.168.1.1"});
    ASSERT_TRUE(tls.options) << tls.error.toStdString();
    EXPECT_EQ(tls.options->tlsCertificate, QStringLiteral("/etc/board.crt"));
    EXPECT_EQ(tls.options->tlsKey, QStringLiteral("/etc/board.key"));
    EXPECT_EQ(tls.options->trustProxy, QHostAddress(QStringLiteral("192.168.1.1")));
    EXPECT_TRUE(parse({"--plain-http"}).options->plainHttp);

    EXPECT_TRUE(parse({"--set-password"}).options->setPassword);
    EXPECT_EQ(parse({"--new-token", "cron"}).options->newTokenName, QStringLiteral("cron"));
    EXPECT_TRUE(parse({"--help"}).helpAsked);
    EXPECT_TRUE(parse({"--version"}).versionAsked);
}

TEST(WebOptionsTest, ListenTakesAnAddressOrLocalhostWithAPort)
{
    const struct {
        const char* text;
        const char* address; // nullptr: refused
        int port;
    } rows[] = {
        {"127.0.0.1:8417", "127.0.0.1", 8417},
        {"0.0.0.0:80", "0.0.0.0", 80},
        {"192.168.1.20:0", "192.168.1.20", 0},
        {"[::1]:8417", "::1", 8417},
        {"[::]:8417", "::", 8417},
        {"[fe80::1%lo]:8417", "fe80::1%lo", 8417},
        {"localhost:8417", "127.0.0.1", 8417},
        {"LocalHost:1", "127.0.0.1", 1},
        {"127.0.0.1", nullptr, 0},
        {"127.0.0.1:", nullptr, 0},
        {":8417", nullptr, 0},
        {"8417", nullptr, 0},
        {"127.0.0.1:65536", nullptr, 0},
        {"127.0.0.1:-1", nullptr, 0},
        {"256.0.0.1:80", nullptr, 0},
        {"1.2.3:80", nullptr, 0},
        {"::1:8417", nullptr, 0},
        {"[127.0.0.1]:80", nullptr, 0},
        {"board.lan:8417", nullptr, 0},
        {"127.0.0.1:8417\n", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<webd::ListenAddress> listen = webd::parseListenAddress(QString::fromUtf8(row.text));
        ASSERT_EQ(listen.has_value(), row.address != nullptr);
        if (listen) {
            EXPECT_EQ(listen->address, QHostAddress(QString::fromUtf8(row.address)));
            EXPECT_EQ(listen->port, row.port);
        }
    }
}

TEST(WebOptionsTest, RefusesWhatItCannotUse)
{
    const QStringList refused[] = {
        {"--listen", "board.lan:8417"},
        {"--device", "256"},
        {"--device", "abc"},
        {"--allow-host", "*"},
        {"--allow-host", "evil.example/x"},
        {"--allow-host", ""},
        {"--set-password", "--new-token", "cron"},
        {"serve"},
        {"--no-such-option"},
        {"--tls-cert", "a.crt"},
        {"--tls-key", "a.key"},
        {"--tls-cert", "a.crt", "--tls-key", "a.key", "--plain-http"},
        {"--trust-proxy", "proxy.lan"},
    };
    for (const QStringList& arguments : refused) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const webd::ParsedWebCommandLine parsed = parse(arguments);
        EXPECT_FALSE(parsed.options);
        EXPECT_FALSE(parsed.error.isEmpty());
    }
}

TEST(WebOptionsTest, OnlyLoopbackListensWithoutAPassword)
{
    for (const char* text : {"127.0.0.1:8417", "127.0.0.5:8417", "[::1]:8417", "localhost:8417"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(webd::listenRefusal(*webd::parseListenAddress(QString::fromUtf8(text)), false), std::nullopt);
    }
    for (const char* text : {"0.0.0.0:8417", "192.168.1.20:8417", "[::]:8417", "[2001:db8::1]:80"}) {
        SCOPED_TRACE(text);
        const webd::ListenAddress listen = *webd::parseListenAddress(QString::fromUtf8(text));
        const std::optional<QString> refusal = webd::listenRefusal(listen, false);
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->contains(QLatin1String("vorfjp-web --set-password"))) << refusal->toStdString();
        EXPECT_EQ(webd::listenRefusal(listen, true), std::nullopt);
    }
}

// Beyond this computer the service speaks HTTPS unless told otherwise; on it, plain HTTP.
TEST(WebOptionsTest, ANetworkAddressIsServedOverHttpsUnlessPlainHttpIsAsked)
{
    using webd::Transport;
    const struct {
        QStringList arguments;
        Transport transport;
    } rows[] = {
        {{}, Transport::PlainHttp},
        {{"--listen", "[::1]:8417"}, Transport::PlainHttp},
        {{"--listen", "0.0.0.0:8417"}, Transport::SelfSigned},
        {{"--listen", "192.168.1.20:8417"}, Transport::SelfSigned},
        {{"--listen", "0.0.0.0:8417", "--plain-http"}, Transport::PlainHttp},
        {{"--listen", "0.0.0.0:8417", "--tls-cert", "a.crt", "--tls-key", "a.key"}, Transport::GivenCertificate},
        {{"--tls-cert", "a.crt", "--tls-key", "a.key"}, Transport::GivenCertificate},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        const webd::ParsedWebCommandLine parsed = parse(row.arguments);
        ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
        EXPECT_EQ(webd::transportOf(*parsed.options), row.transport);
    }
}

TEST(WebOptionsTest, AnswersToItsOwnAddressLocalhostAndTheAllowedNames)
{
    const auto hosts = [](const char* listen, quint16 port, const QStringList& allowed = {}) {
        return webd::acceptedHosts(*webd::parseListenAddress(QString::fromUtf8(listen)), port, allowed);
    };
    EXPECT_EQ(hosts("127.0.0.1:0", 40123), (QStringList{"127.0.0.1:40123", "localhost:40123"}));
    EXPECT_EQ(hosts("localhost:8417", 8417), (QStringList{"127.0.0.1:8417", "localhost:8417"}));
    EXPECT_EQ(hosts("[::1]:8417", 8417), (QStringList{"[::1]:8417", "localhost:8417"}));
    EXPECT_EQ(hosts("192.0.2.7:8417", 8417, {"board.lan", "proxy.lan:443"}),
              (QStringList{"192.0.2.7:8417", "board.lan:8417", "board.lan", "proxy.lan:443"}));
    const QStringList any = hosts("0.0.0.0:8417", 8417);
    EXPECT_TRUE(any.contains(QLatin1String("127.0.0.1:8417")));
    EXPECT_TRUE(any.contains(QLatin1String("localhost:8417")));
    EXPECT_FALSE(any.contains(QLatin1String("0.0.0.0:8417")));
}

TEST(WebOptionsTest, ReadsTheBrokerOptionsAndKeepsThePasswordOffTheCommandLine)
{
    EXPECT_FALSE(parse({}).options->mqtt) << "without --mqtt, no broker";
    const webd::ParsedWebCommandLine parsed = parse({"--mqtt", "mqtts://hotel@broker.lan", "--mqtt-name", "Lobby",
                                                   "--mqtt-base", "group/east/lobby", "--mqtt-ca", "/etc/ca.pem"});
    ASSERT_TRUE(parsed.options && parsed.options->mqtt) << parsed.error.toStdString();
    const webd::MqttOptions& mqtt = *parsed.options->mqtt;
    EXPECT_EQ(mqtt.broker, (mqtt::BrokerAddress {QStringLiteral("broker.lan"), 8883, true, QStringLiteral("hotel")}));
    EXPECT_EQ(mqtt.name, QStringLiteral("Lobby"));
    EXPECT_EQ(mqtt.base, QStringLiteral("group/east/lobby"));
    EXPECT_EQ(mqtt.caFile, QStringLiteral("/etc/ca.pem"));
    EXPECT_FALSE(parse({"--mqtt", "mqtt://127.0.0.1"}).options->mqtt->name.isEmpty()) << "the host name";
    EXPECT_TRUE(parse({"--set-mqtt-password"}).options->setMqttPassword);

    const QStringList refused[] = {
        {"--mqtt", "mqtt://hotel:secret@broker.lan"},
        {"--mqtt", "http://broker.lan"},
        {"--mqtt", "mqtt://broker.lan", "--mqtt-base", "vorfjp/#"},
        {"--mqtt", "mqtt://broker.lan", "--mqtt-base", "/vorfjp"},
        {"--mqtt", "mqtt://broker.lan", "--mqtt-base", "vorfjp//lobby"},
        {"--mqtt", "mqtt://broker.lan", "--mqtt-ca", "/etc/ca.pem"},
        {"--mqtt", "mqtt://broker.lan", "--mqtt-name", " "},
        {"--mqtt", "mqtt://broker.lan", "--mqtt-name", "大堂"},
        {"--mqtt", "mqtt://broker.lan", "--mqtt-name", "lobby/east"},
        {"--mqtt-name", "lobby"},
    };
    for (const QStringList& arguments : refused) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const webd::ParsedWebCommandLine refusal = parse(arguments);
        EXPECT_FALSE(refusal.options);
        EXPECT_FALSE(refusal.error.isEmpty());
        EXPECT_FALSE(refusal.error.contains(QLatin1String("secret")));
    }
}

} // namespace
