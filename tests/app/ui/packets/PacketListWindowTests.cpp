// The Packets window in the application as corvale-app wires it (document
// controller, viewer windows with the Packets content), offscreen: it opens
// for the shipped sample's document and splits the project into a new
// document whose own Packets window shows the moved packets.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "../SampleDocument.hpp"
#include "app/appmodel/WindowRegistry.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"
#include "app/ui/application/DocumentController.hpp"
#include "app/ui/application/DocumentWindow.hpp"
#include "app/ui/loading/MainView.hpp"
#include "app/ui/packets/PacketListView.hpp"
#include "app/ui/packets/PacketListViewModel.hpp"
#include "app/ui/viewers/ViewerWindows.hpp"

using namespace Corvale;

namespace {

PacketListView* packetsOf(ViewerWindow* window) {
    return window ? qobject_cast<PacketListView*>(window->content()) : nullptr;
}

bool loaded(ViewerWindow* window, size_t rows) {
    auto* view = packetsOf(window);
    return view && !view->model().isLoading() && view->model().filteredPackets().size() == rows;
}

} // namespace

TEST(PacketListWindow, OpensForADocumentAndSplitsItsProjectIntoANewDocument) {
    QTemporaryDir directory;
    const auto file = SampleDocument::write(directory);
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    CorvaleAppModel model{*center};
    DocumentController documents(model, directory.filePath("Recent.ini"));
    ViewerWindows viewers(model);
    viewers.setContentFactory(WindowLocatorKind::packetList, &PacketListView::make);

    QPointer<DocumentWindow> sample = documents.openDocument(file);
    ASSERT_TRUE(sample);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return sample->mainView()->isLoaded() && model.timeSetup.contains(sample->document()->project()->id.read());
    }, 60000));
    const auto project = sample->document()->project();
    const size_t total = project->packetData.read()->numberOfPackets();
    ASSERT_GT(total, 200u);

    auto* window = viewers.open(WindowLocatorKind::packetList, project->id.read());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(window, total); }, 60000));
    auto* view = packetsOf(window);
    EXPECT_EQ(window->windowTitle(), "Sample run: Packets");

    // Mark the 101st row as shown (by generation time) and split there.
    const auto& rows = view->model().filteredPackets();
    const auto marked = rows[100].id;
    const double markedTime = rows[100].packetGenerationTime;
    view->model().setSelectedPacketID(marked);
    view->splitButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents.windows().size() == 2; }, 60000));
    QPointer<DocumentWindow> part = documents.windows().back() == sample.data() ? documents.windows().front()
                                                                                 : documents.windows().back();
    const auto split = part->document()->project();
    EXPECT_EQ(split->projectName.read(), "Sample run_part2");
    EXPECT_EQ(project->projectName.read(), "Sample run_part1");
    EXPECT_EQ(split->packetData.read()->packets()[0]->uuid(), marked);
    const size_t moved = split->packetData.read()->numberOfPackets();
    EXPECT_EQ(moved + project->packetData.read()->numberOfPackets(), total);
    // The old window shows what stayed; the new document sets up like a read one and its Packets window shows the rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(window, total - moved); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.timeSetup.contains(split->id.read()); }, 60000));
    EXPECT_LT(split->dataStartInstrumentTime.read(), split->dataEndInstrumentTime.read());
    auto* partWindow = viewers.open(WindowLocatorKind::packetList, split->id.read());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(partWindow, moved); }, 60000));
    EXPECT_EQ(packetsOf(partWindow)->model().filteredPackets().front().packetGenerationTime, markedTime);
}
