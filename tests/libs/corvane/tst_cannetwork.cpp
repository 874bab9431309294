/*
 * Exercises the CAN network base class and the generic device class through small concrete
 * subclasses that stub the overridden hooks and re-expose inherited setters. The network tests
 * cover the default name, rating and validity, equality by ID alone, and which setters signal on
 * every call and which only on change. They also cover how the device list keeps guarded pointers
 * and hands devices to the event loop for deletion, both on clear and on destruction. The device
 * test traces how setDeviceState builds the state history and when it emits a device event.
 */
#include "cannetwork.h"
#include "genericcandevice.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Concrete device for the tests: the three overrides return fixed values, and the
// using-declarations make the inherited state and occurrence setters callable from the tests.
class TestDevice : public GenericCANDevice
{
    Q_OBJECT
public:
    using GenericCANDevice::GenericCANDevice;
    quint32 deviceAddress() const override { return 0; }
    QString deviceDescription() const override { return QString(); }
    void resetDevice() override {}
    using GenericCANDevice::setDeviceState;
    using GenericCANDevice::setOccurrence;
};

// Concrete network whose analysis and device lookup do nothing, so only base-class behaviour is
// under test; sameAs wraps operator== for the tests.
class TestNetwork : public CANNetwork
{
    Q_OBJECT
public:
    using CANNetwork::CANNetwork;
    void analyzeMessages() override {}
    bool isDeviceKnown(quint32) const override { return false; }
    using CANNetwork::addCANDevice;
    using CANNetwork::clearCanDevices;
    using CANNetwork::setIsValid;
    using CANNetwork::setRating;
    bool sameAs(const CANNetwork &other) const { return *this == other; }
};

} // namespace

class TestCanNetwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void networkDefaults()
    {
        TestNetwork network(7);
        // With no name set, the name is built from the network ID, here 7.
        QCOMPARE(network.getName(), QStringLiteral("Network 7"));
        QCOMPARE(network.getRating(), quint8(100));
        QVERIFY(!network.getIsValid());
        QCOMPARE(network.getNetworkType(), CANNetwork::CANNetworkType::CNT_Undefined);
        QCOMPARE(network.networkID(), 7u);
        QVERIFY(QMetaType::fromName("NetworkChangeType").isValid());

        network.setName(QStringLiteral("Body"));
        // An empty name is ignored, so the earlier name stays.
        network.setName(QString());
        QCOMPARE(network.getName(), QStringLiteral("Body"));

        TestNetwork sameId(7);
        sameId.setName(QStringLiteral("Other"));
        // Equality compares the network ID only: a different name still matches, a different ID
        // does not.
        QVERIFY(network.sameAs(sameId));
        QVERIFY(!network.sameAs(TestNetwork(8)));
    }

    void networkSignals()
    {
        TestNetwork network(1);
        QSignalSpy validity(&network, &CANNetwork::sigValidityChanged);
        QSignalSpy rating(&network, &CANNetwork::sigRatingChanged);
        QSignalSpy reanalyze(&network, &CANNetwork::sigReanalyze);
        // setIsValid emits on every call, even when the value does not change, while setRating,
        // starting from 100, emits only when the value differs.
        network.setIsValid(false);
        network.setIsValid(false);
        QCOMPARE(validity.size(), 2);
        network.setRating(100);
        QCOMPARE(rating.size(), 0);
        network.setRating(40);
        QCOMPARE(rating.size(), 1);
        QCOMPARE(rating.at(0).at(0).value<quint8>(), quint8(40));
        network.reanalyze();
        QCOMPARE(reanalyze.size(), 1);
    }

    void devicesAreHeldWeakly()
    {
        TestNetwork network(1);
        QSignalSpy changed(&network, &CANNetwork::sigNetworkChanged);
        QPointer<TestDevice> kept = new TestDevice;
        auto *gone = new TestDevice;
        // Adding the same device twice stores it twice; each addition emits sigNetworkChanged with
        // DeviceAdded and the device as arguments.
        network.addCANDevice(kept);
        network.addCANDevice(kept);
        network.addCANDevice(gone);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.at(0).at(0).value<CANNetwork::NetworkChangeType>(),
                 CANNetwork::NetworkChangeType::DeviceAdded);
        QCOMPARE(changed.at(0).at(1).value<QObject *>(), static_cast<QObject *>(kept.data()));

        // The list holds guarded pointers: deleting a device leaves its entry in place, now null.
        delete gone;
        const auto list = network.getDeviceList();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0), list.at(1));
        QVERIFY(list.at(2).isNull());

        network.clearCanDevices();
        QVERIFY(network.getDeviceList().isEmpty());
        QVERIFY(kept); // deleted by the event loop, not at once
        // QTRY_VERIFY runs the event loop until the deferred deletion started by clearCanDevices
        // has happened.
        QTRY_VERIFY(kept.isNull());
    }

    void destructorSchedulesDevices()
    {
        QPointer<TestDevice> device = new TestDevice;
        {
            TestNetwork network(2);
            network.addCANDevice(device);
        }
        // Destroying the network hands its devices to the same deferred deletion, so the device
        // dies only once the event loop runs.
        QTRY_VERIFY(device.isNull());
    }

    void deviceStates()
    {
        TestDevice device;
        QCOMPARE(device.getRating(), quint8(0));
        QCOMPARE(device.getCANDeviceType(), GenericCANDevice::CANDeviceType::CDT_Undefined);
        QCOMPARE(device.getOccurrence(), CAN::OccurrenceType::Undefined);
        QCOMPARE(device.getDeviceState().detectionState, GenericCANDevice::DeviceDetectionState::None);
        QVERIFY(QMetaType::fromName("DeviceEvent").isValid());

        QSignalSpy events(&device, &GenericCANDevice::sigDeviceEventOccured);
        using State = GenericCANDevice::DeviceDetectionState;
        // A None detection state adds nothing to the history and emits nothing.
        device.setDeviceState({ 5, State::None });
        QCOMPARE(device.getDeviceStateList().size(), 0);
        device.setDeviceState({ 1, State::Valid });
        QCOMPARE(device.getDeviceStateList().size(), 1);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).value<GenericCANDevice::DeviceEvent>(),
                 GenericCANDevice::DeviceEvent::DeviceDetectionStateChanged);
        // Repeating the current detection state adds no entry and keeps the first entry's
        // stateInfo of 1; a different state appends, becomes current and emits one more event.
        device.setDeviceState({ 2, State::Valid });
        QCOMPARE(device.getDeviceStateList().size(), 1);
        QCOMPARE(device.getDeviceState().stateInfo, 1);
        device.setDeviceState({ 3, State::Lost });
        QCOMPARE(device.getDeviceStateList().size(), 2);
        QCOMPARE(device.getDeviceState().stateInfo, 3);
        QCOMPARE(events.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCanNetwork)
#include "tst_cannetwork.moc"
