// Tab bars and lists select the item whose tab or row is clicked, make
// their views through the recycler and follow their collection.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "feathers/controls/Label.h"
#include "feathers/controls/ListView.h"
#include "feathers/controls/TabBar.h"
#include "feathers/controls/ToggleButton.h"
#include "feathers/controls/dataRenderers/LayoutGroupItemRenderer.h"
#include "feathers/data/ArrayCollection.h"
#include "feathers/utils/DisplayObjectRecycler.h"
#include "runtime/Thrown.h"

using feathers::controls::ListView;
using feathers::controls::TabBar;
using feathers::controls::ToggleButton;
using feathers::controls::dataRenderers::LayoutGroupItemRenderer;
using feathers::data::ArrayCollection;
using feathers::utils::DisplayObjectRecycler;

namespace {

// Wraps the given dynamic values in an ArrayCollection; despite the name, any value type passes
// through.
std::shared_ptr<ArrayCollection> strings(std::initializer_list<runtime::Dynamic> items) {
  return std::make_shared<ArrayCollection>(runtime::makeArray(items));
}

// add and removeAt each fire one change event, and removeAt returns the removed item; afterwards
// only index 0 exists, so get(1) and get(-1) both throw runtime::Thrown.
TEST(ArrayCollection, AddGetLengthAndChange) {
  auto c = strings({"Game"});
  int changes = 0;
  c->addEventListener("change", [&](const openfl::events::EventPtr&) { ++changes; });
  c->add("News");
  EXPECT_EQ(c->get_length(), 2);
  EXPECT_EQ(c->get(1), runtime::Dynamic("News"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(c->indexOf("News"), 1);
  EXPECT_EQ(c->removeAt(0), runtime::Dynamic("Game"));
  EXPECT_EQ(changes, 2);
  EXPECT_THROW(c->get(1), runtime::Thrown);
  EXPECT_THROW(c->get(-1), runtime::Thrown);
}

TEST(TabBar, TabsSideBySideAndAClickSelects) {
  auto stage = testing_support::rootStage(800, 600);
  int changes = 0, made = 0;
  auto bar = TabBar::__new(strings({"Game", "News"}), [&](const openfl::events::EventPtr&) { ++changes; });
  bar->set_tabRecycler(DisplayObjectRecycler::withFunction([&]() -> openfl::display::DisplayObjectPtr {
    ++made;
    return ToggleButton::__new();
  }));
  stage->addChild(bar);
  ASSERT_EQ(bar->__tabCount(), 2);
  // The recycler's function runs once per item: two tabs mean exactly two calls.
  EXPECT_EQ(made, 2);
  auto game = std::dynamic_pointer_cast<ToggleButton>(bar->__tabAt(0));
  auto news = std::dynamic_pointer_cast<ToggleButton>(bar->__tabAt(1));
  EXPECT_EQ(game->get_text(), "Game");
  EXPECT_EQ(news->get_text(), "News");
  // With no selection set, the first tab starts selected.
  EXPECT_EQ(bar->get_selectedIndex(), 0);
  EXPECT_TRUE(game->get_selected());
  // Tabs sit with no gap: each starts where the one before it ends.
  EXPECT_DOUBLE_EQ(news->get_x(), game->get_x() + game->get_width());

  testing_support::click(news);
  EXPECT_EQ(bar->get_selectedIndex(), 1);
  EXPECT_EQ(bar->get_selectedItem(), runtime::Dynamic("News"));
  EXPECT_FALSE(game->get_selected());
  EXPECT_TRUE(news->get_selected());
  // A click on another tab moves the selection to it and fires the callback exactly once.
  EXPECT_EQ(changes, 1);
  testing_support::click(news);  // clicking the selected tab keeps it selected
  EXPECT_TRUE(news->get_selected());
  EXPECT_EQ(changes, 1);

  // Adding to the data provider makes one new tab through the same recycler, three calls in all.
  bar->get_dataProvider()->add("Help");
  EXPECT_EQ(bar->__tabCount(), 3);
  EXPECT_EQ(made, 3);
  stage->removeChild(bar);
}

TEST(ListView, RowsFromTheRecyclerAndAClickSelects) {
  auto stage = testing_support::rootStage(800, 600);
  auto items = std::make_shared<ArrayCollection>();
  int changes = 0, updates = 0;
  auto list = ListView::__new(items, [&](const openfl::events::EventPtr&) { ++changes; });
  list->set_width(188);
  // Rows take their text from each item's text field rather than from the item itself.
  list->itemToText = [](const runtime::Dynamic& item) { return runtime::Std::string(item.field("text")); };
  auto recycler = DisplayObjectRecycler::withFunction([] { return openfl::display::DisplayObjectPtr(
                                                                 LayoutGroupItemRenderer::__new()); });
  // Checked on every update: the renderer's index equals the state's, and the state's text is what
  // itemToText gives for the state's data.
  recycler->update = [&](const openfl::display::DisplayObjectPtr& row,
                         const feathers::data::ListViewItemStatePtr& state) {
    ++updates;
    EXPECT_EQ(std::dynamic_pointer_cast<LayoutGroupItemRenderer>(row)->get_index(), state->index);
    EXPECT_EQ(state->text, runtime::Std::string(state->data.field("text")));
  };
  list->set_itemRendererRecycler(recycler);
  stage->addChild(list);
  // An empty collection gives no rows, selectedIndex -1 and a null selected item.
  EXPECT_EQ(list->__rowCount(), 0);
  EXPECT_EQ(list->get_selectedIndex(), -1);
  EXPECT_TRUE(list->get_selectedItem().isNull());

  // Rows follow items added after the list is already on the stage.
  items->add(runtime::Dynamic(runtime::makeObject({{"text", "A"}})));
  items->add(runtime::Dynamic(runtime::makeObject({{"text", "B"}})));
  ASSERT_EQ(list->__rowCount(), 2);
  EXPECT_GT(updates, 0);
  auto rowA = list->__rowAt(0), rowB = list->__rowAt(1);
  // Each row takes the list's 188-pixel width, and row B starts at row A's lower edge.
  EXPECT_EQ(rowA->get_width(), 188);
  EXPECT_DOUBLE_EQ(rowB->get_y(), rowA->get_y() + rowA->get_height());

  testing_support::click(rowB);
  EXPECT_EQ(list->get_selectedIndex(), 1);
  EXPECT_EQ(runtime::Std::string(list->get_selectedItem().field("text")), "B");
  EXPECT_TRUE(std::dynamic_pointer_cast<LayoutGroupItemRenderer>(rowB)->get_selected());
  EXPECT_FALSE(std::dynamic_pointer_cast<LayoutGroupItemRenderer>(rowA)->get_selected());
  // Only row B is marked selected, and the change callback fired once.
  EXPECT_EQ(changes, 1);

  list->set_selectedIndex(5);  // outside the list: nothing selected
  EXPECT_EQ(list->get_selectedIndex(), -1);

  // A row given up is reset with the item it showed, then dropped.
  std::vector<int> resets, destroyed;
  // Removing item 0 gives up rowB, the row that showed index 1, not rowA: reset sees index 1,
  // destroy sees rowB, and rowB is taken off its parent.
  recycler->reset = [&](const openfl::display::DisplayObjectPtr&, const feathers::data::ListViewItemStatePtr& s) {
    resets.push_back(s->index);
  };
  recycler->destroy = [&](const openfl::display::DisplayObjectPtr& row) { destroyed.push_back(row == rowB ? 1 : 0); };
  items->removeAt(0);
  EXPECT_EQ(list->__rowCount(), 1);
  EXPECT_EQ(resets, std::vector<int>{1});
  EXPECT_EQ(destroyed, std::vector<int>{1});
  EXPECT_FALSE(rowB->get_parent());
  stage->removeChild(list);
}

// With no recycler set, each row holds a Label named text that shows the item as a string.
TEST(ListView, DefaultRowsShowTheItemText) {
  auto stage = testing_support::rootStage(800, 600);
  auto list = ListView::__new(strings({"one", "two"}));
  stage->addChild(list);
  ASSERT_EQ(list->__rowCount(), 2);
  auto row = std::dynamic_pointer_cast<openfl::display::DisplayObjectContainer>(list->__rowAt(1));
  auto label = std::dynamic_pointer_cast<feathers::controls::Label>(row->getChildByName("text"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->get_text(), "two");
  stage->removeChild(list);
}

}  // namespace
