// The line to a broker, against a mosquitto of the test's own: messages in and out with their
// retained flag, the last will, refusals and forbidden topics told once with no busy retrying,
// and the way back after the broker restarts.
#include "mqtt_client.h"
#include "support/event_passes.h"

#include <gtest/gtest.h>

namespace {

using mqtttest::Client;
using mqtttest::kWaitMs;
using testsupport::MosquittoBroker;

const QByteArray kPassword = "board-secret";

class BrokerLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broker.start({{QStringLiteral("board"), kPassword, {QStringLiteral("t/#")}},
                                  {QStringLiteral("narrow"), kPassword, {QStringLiteral("t/own/#")}}}))
            << broker.errorString().toStdString();
    }

    MosquittoBroker broker;
};

TEST_F(BrokerLinkTest, HandsOnMessagesInOrderWithTheirRetainedFlag)
{
    {
        Client earlier(broker, QStringLiteral("board"), kPassword, {}, QStringLiteral("earlier"));
        ASSERT_TRUE(earlier.waitConnected());
        earlier.publish(QStringLiteral("t/kept"), "from before", true);
        // Its goodbye waits for nothing: the broker has the message once the next client sees it.
    }
    Client reader(broker, QStringLiteral("board"), kPassword, {QStringLiteral("t/#")}, QStringLiteral("reader"));
    const std::optional<mqtt::Message> kept = reader.next(QStringLiteral("t/kept"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->payload, "from before");
    EXPECT_TRUE(kept->retained);

    Client writer(broker, QStringLiteral("board"), kPassword, {}, QStringLiteral("writer"));
    ASSERT_TRUE(writer.waitConnected());
    for (const QByteArray& payload : {QByteArray("1"), QByteArray(), QByteArray("\0\xff\x80", 3), QByteArray(70000, 'x')})
        writer.publish(QStringLiteral("t/live"), payload, true);
    for (const QByteArray& payload : {QByteArray("1"), QByteArray(), QByteArray("\0\xff\x80", 3), QByteArray(70000, 'x')}) {
        const std::optional<mqtt::Message> live = reader.next(QStringLiteral("t/live"));
        ASSERT_TRUE(live);
        EXPECT_EQ(live->payload, payload);
        EXPECT_FALSE(live->retained) << "published while the reader was there";
    }
    EXPECT_TRUE(reader.problems.isEmpty()) << reader.problems.join(u'\n').toStdString();
}

// The broker publishes the last will when the link vanishes; a link that ends as planned says
// the same itself.
TEST_F(BrokerLinkTest, LastWillIsSaidOnAPlannedEndToo)
{
    Client watcher(broker, QStringLiteral("board"), kPassword, {QStringLiteral("t/status")}, QStringLiteral("watcher"));
    ASSERT_TRUE(watcher.waitConnected());
    {
        mqtt::BrokerSetup setup;
        setup.address = {QStringLiteral("127.0.0.1"), broker.port(), false, QStringLiteral("board")};
        setup.password = kPassword;
        setup.clientId = QStringLiteral("leaving");
        setup.will = {QStringLiteral("t/status"), "offline"};
        mqtt::BrokerLink leaving(setup);
        QObject context;
        QObject::connect(&leaving, &mqtt::BrokerLink::connected, &context,
                         [&] { leaving.publish(QStringLiteral("t/status"), "online", true); });
        leaving.start();
        ASSERT_EQ(watcher.next(QStringLiteral("t/status"))->payload, "online");
    }
    const std::optional<mqtt::Message> gone = watcher.next(QStringLiteral("t/status"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->payload, "offline");
}

// A wrong password is told once however often the link tries again, and between tries the link
// waits: passes of the event loop make no new attempt.
TEST_F(BrokerLinkTest, WrongPasswordIsToldOnceAndRetriedWithoutABusyLoop)
{
    Client wrong(broker, QStringLiteral("board"), "not-the-password", {QStringLiteral("t/#")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return wrong.link().attempts() >= 3; }, kWaitMs));
    ASSERT_EQ(wrong.problems.size(), 1) << wrong.problems.join(u'\n').toStdString();
    EXPECT_TRUE(wrong.problems[0].contains(QLatin1String("refused"))) << wrong.problems[0].toStdString();
    EXPECT_EQ(wrong.connections, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wrong.link().state() == mqtt::LinkState::Waiting; }, kWaitMs));
    const int attempts = wrong.link().attempts();
    testsupport::runEventLoopPasses(200);
    EXPECT_EQ(wrong.link().attempts(), attempts);
    EXPECT_EQ(wrong.problems.size(), 1);
    EXPECT_FALSE(wrong.link().lastProblem().isEmpty());
}

// A publish the access list forbids is told once, not at each try; the link stays up. (mosquitto
// grants a forbidden subscription and then delivers nothing on it, so that one cannot be told.)
TEST_F(BrokerLinkTest, AForbiddenTopicIsToldOnce)
{
    Client narrow(broker, QStringLiteral("narrow"), kPassword, {QStringLiteral("t/own/#")});
    ASSERT_TRUE(narrow.waitConnected());
    for (int i = 0; i < 3; ++i)
        narrow.publish(QStringLiteral("t/other/x"), "no");
    narrow.publish(QStringLiteral("t/own/x"), "yes");
    ASSERT_TRUE(narrow.next(QStringLiteral("t/own/x")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !narrow.problems.isEmpty(); }, kWaitMs));
    narrow.publish(QStringLiteral("t/other/x"), "no");
    narrow.publish(QStringLiteral("t/own/x"), "yes");
    // The broker answers in order: once the own topic's second message is back, so is every answer.
    ASSERT_TRUE(narrow.next(QStringLiteral("t/own/x")));
    testsupport::runEventLoopPasses();
    ASSERT_EQ(narrow.problems.size(), 1) << narrow.problems.join(u'\n').toStdString();
    EXPECT_TRUE(narrow.problems[0].contains(QLatin1String("t/other/x"))) << narrow.problems[0].toStdString();
    EXPECT_EQ(narrow.link().state(), mqtt::LinkState::Connected);
}

// After the broker restarts the link comes back by itself, subscribed again.
TEST_F(BrokerLinkTest, ComesBackSubscribedAfterTheBrokerRestarts)
{
    Client reader(broker, QStringLiteral("board"), kPassword, {QStringLiteral("t/#")}, QStringLiteral("reader"));
    ASSERT_TRUE(reader.waitConnected());
    int lost = 0;
    QObject context;
    QObject::connect(&reader.link(), &mqtt::BrokerLink::disconnected, &context, [&] { ++lost; });
    broker.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost == 1; }, kWaitMs));
    EXPECT_NE(reader.link().state(), mqtt::LinkState::Connected);
    ASSERT_TRUE(broker.restart()) << broker.errorString().toStdString();
    ASSERT_TRUE(reader.waitConnected(1));
    Client writer(broker, QStringLiteral("board"), kPassword, {}, QStringLiteral("writer"));
    ASSERT_TRUE(writer.waitConnected());
    writer.publish(QStringLiteral("t/after"), "here");
    const std::optional<mqtt::Message> after = reader.next(QStringLiteral("t/after"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->payload, "here");
}

// mqtts: the broker's certificate is checked against the CA given; against another CA the link
// is refused, and says so once.
TEST(BrokerLinkOverTls, ChecksTheBrokersCertificate)
{
    MosquittoBroker tls;
    ASSERT_TRUE(tls.start({{QStringLiteral("board"), kPassword, {QStringLiteral("t/#")}}}, true))
        << tls.errorString().toStdString();
    MosquittoBroker other;
    ASSERT_TRUE(other.start({{QStringLiteral("board"), kPassword, {}}}, true)) << other.errorString().toStdString();
    const auto setup = [&](const QString& ca, const QString& id) {
        mqtt::BrokerSetup made;
        made.address = *mqtt::parseBrokerAddress(tls.url(QStringLiteral("board"))).address;
        made.password = kPassword;
        made.caFile = ca;
        made.clientId = id;
        return made;
    };
    mqtt::BrokerLink link(setup(tls.caFile(), QStringLiteral("trusting")));
    link.setSubscriptions({QStringLiteral("t/#")});
    QList<mqtt::Message> received;
    QObject context;
    QObject::connect(&link, &mqtt::BrokerLink::received, &context, [&](const mqtt::Message& message) { received << message; });
    QObject::connect(&link, &mqtt::BrokerLink::connected, &context, [&] {
        for (int i = 0; i < 20; ++i)
            link.publish(QStringLiteral("t/burst"), QByteArray::number(i), false);
    });
    link.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 20; }, kWaitMs)) << received.size();
    EXPECT_EQ(received.last().payload, "19");

    mqtt::BrokerLink wrong(setup(other.caFile(), QStringLiteral("doubting")));
    QStringList problems;
    QObject::connect(&wrong, &mqtt::BrokerLink::problem, &context, [&](const QString& what) { problems << what; });
    wrong.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wrong.attempts() >= 3; }, kWaitMs));
    EXPECT_NE(wrong.state(), mqtt::LinkState::Connected);
    EXPECT_EQ(problems.size(), 1) << problems.join(u'\n').toStdString();

    // A CA file that cannot be read stops the link before it sends anything in the clear.
    mqtt::BrokerLink unreadable(setup(tls.caFile() + QStringLiteral(".missing"), QStringLiteral("unreadable")));
    QStringList told;
    QObject::connect(&unreadable, &mqtt::BrokerLink::problem, &context, [&](const QString& what) { told << what; });
    unreadable.start();
    testsupport::runEventLoopPasses();
    EXPECT_EQ(unreadable.attempts(), 0);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QLatin1String(".missing"))) << told[0].toStdString();
}

// The address as the user gives it.
TEST(BrokerAddress, ReadsTheFormsAndRefusesTheRest)
{
    struct Row {
        const char* text;
        std::optional<mqtt::BrokerAddress> address;
        mqtt::AddressProblem problem = mqtt::AddressProblem::NotAnAddress;
    };
    using mqtt::BrokerAddress;
    const Row rows[] = {
        {"mqtt://127.0.0.1", BrokerAddress {QStringLiteral("127.0.0.1"), 1883, false, {}}},
        {"mqtt://hotel@broker.lan:1884", BrokerAddress {QStringLiteral("broker.lan"), 1884, false, QStringLiteral("hotel")}},
        {"MQTTS://[::1]", BrokerAddress {QStringLiteral("::1"), 8883, true, {}}},
        {"mqtts://h@host:9000/", BrokerAddress {QStringLiteral("host"), 9000, true, QStringLiteral("h")}},
        {"mqtt://hotel:secret@host", std::nullopt, mqtt::AddressProblem::PasswordInAddress},
        {"mqtt://hotel:@host", std::nullopt, mqtt::AddressProblem::PasswordInAddress},
        {"http://host", std::nullopt},
        {"mqtt://", std::nullopt},
        {"mqtt://host/topic", std::nullopt},
        {"mqtt://host:0", std::nullopt},
        {"mqtt://host:70000", std::nullopt},
        {"mqtt://host?x=1", std::nullopt},
        {"host:1883", std::nullopt},
    };
    for (const Row& row : rows) {
        const mqtt::ParsedBrokerAddress parsed = mqtt::parseBrokerAddress(QString::fromLatin1(row.text));
        EXPECT_EQ(parsed.address, row.address) << row.text;
        if (!row.address) {
            EXPECT_EQ(parsed.problem, row.problem) << row.text;
        }
    }
    EXPECT_EQ(mqtt::parseBrokerAddress(QStringLiteral("mqtts://hotel@[::1]:9000")).address->url(),
              QStringLiteral("mqtts://hotel@[::1]:9000"));
}

} // namespace
