#pragma once
// The program set for transfers with a device model (support/DeviceModel.h), on the simulated line
// or on the test device: a driver of six registers (P0..P5, placed at the model's addresses for each
// run), the line at COM1 with 19200,N,8,1, no loop-back before a transfer, the system's own ports
// left out, and the texts the transfers show.

#include "comms/CountTexts.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modStatusPanel.h"
#include "comms/modTportio.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/DeviceModel.h"
#include "support/KeyTexts.h"
#include "support/RulesFixture.h"
#include "support/TempAppFolder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

class ModelledTransfers : public ::testing::Test {
public:
    static constexpr int kParameters = 6;

protected:
    void SetUp() override {
        AddCommsTexts();
        AddCountLineTexts();
        AddAllKeyTexts(); // whatever else the transfers show
        G.CommBaudRate = 19200;
        G.DeviceAddress = 1;
        G.CommParity = QStringLiteral("N");
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        G.LoopBackBeforeTransfer = false;
        CommControl* c = PortOwner::Instance()->VantorComm;
        c->SetPortOpen(false);
        c->SetCommPort(1);
        c->SetSettings(QStringLiteral("19200,N,8,1"));
        m_source =
            SetSystemPortSource({[] { return QStringList(); }, [] { return std::vector<int64_t>{1}; }});
        for (int i = 0; i < kParameters; ++i)
            m_items.push_back(&m_driver.Parameter(QStringLiteral("P%1").arg(i), 7));
    }
    void TearDown() override {
        End();
        SetSystemPortSource(m_source);
        ForgetLineSettings();
    }

    // The device at path as COM1, the program fresh (nothing known of any device), the parameters at
    // the model's addresses, each holding 7, which no register of a model holds.
    void Begin(const QString& path, const DeviceModel& model) {
        SetAddedSystemSerialPorts({path});
        ResetPortLayer();
        ForgetLineSettings();
        ClearReceived();
        ResetStatusPanels();
        for (int i = 0; i < kParameters; ++i) {
            m_items[size_t(i)]->ParameterAddress = model.Listed()[size_t(i)];
            m_items[size_t(i)]->Value = 7;
        }
    }
    void End() {
        SetAddedSystemSerialPorts({});
        ResetPortLayer();
    }

    // The virtual clock of each simulated run starts a day after the last one's, so that nothing a
    // run leaves in what the program keeps of a line's times is near the next.
    static std::chrono::steady_clock::time_point NextSimulatedStart() {
        static std::chrono::steady_clock::time_point start =
            std::chrono::steady_clock::time_point{} + std::chrono::hours(24 * 365);
        start += std::chrono::hours(24);
        return start;
    }

    TempAppFolder m_app;
    RulesFixture m_driver;
    std::vector<clsRecipe*> m_items;
    SystemPortSource m_source;
};
