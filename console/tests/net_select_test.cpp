// Network object selection: the location and site id a callback writes
// into an object, and the service function's three forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qconcmd.h"

namespace {

// An object whose every byte is 0xAA, so untouched bytes show.
NSO_OBJECT Dirty() {
  NSO_OBJECT o;
  std::memset(&o, 0xAA, sizeof o);
  return o;
}

bool AllBytes(const void* p, size_t n, BYTE value) {
  const BYTE* b = static_cast<const BYTE*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != value) return false;
  return true;
}

TEST(NsoDescribeLocation, WritesKindClearsAndCutsToItsField) {
  const std::string sixty(60, 'L');
  const std::string tooLong = sixty + "TOOLONG";
  struct Case {
    const char* location;
    std::string expected;
  } cases[] = {
      {"\\\\SERVER\\SYS\\QADMIN", "\\\\SERVER\\SYS\\QADMIN"},
      {sixty.c_str(), sixty},
      {tooLong.c_str(), sixty},
      {"", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    NSO_OBJECT o = Dirty();
    NsoDescribeLocation(&o, c.location);
    EXPECT_EQ(WORD(o.kind), NSO_KIND_LOCATION);
    EXPECT_TRUE(AllBytes(o.name, sizeof o.name, 0xAA)) << c.expected;  // the name stays
    EXPECT_TRUE(AllBytes(o.cleared, sizeof o.cleared, 0)) << c.expected;
    EXPECT_EQ(std::string(o.location), c.expected);
    // The rest of the field is zero, and nothing from 154 on is written.
    EXPECT_TRUE(AllBytes(o.location + c.expected.size(), NSO_LOCATION_SIZE - c.expected.size(), 0));
    EXPECT_TRUE(AllBytes(o.siteId, sizeof o.siteId + sizeof o.reserved, 0xAA)) << c.expected;
  }
  NsoDescribeLocation(nullptr, "X");  // no object: nothing happens
}

TEST(NsoSetSiteId, AtMostThreeCharactersAndAZero) {
  struct Case {
    const char* id;
    const char* expected;
  } cases[] = {{"HQ1", "HQ1"}, {"AB", "AB"}, {"ABCD", "ABC"}, {"", ""}, {nullptr, ""}};
  for (const Case& c : cases) {
    NSO_OBJECT o = Dirty();
    NsoSetSiteId(&o, c.id);
    EXPECT_STREQ(o.siteId, c.expected);
    EXPECT_TRUE(AllBytes(&o, offsetof(NSO_OBJECT, siteId), 0xAA)) << c.expected;
    EXPECT_TRUE(AllBytes(o.reserved, sizeof o.reserved, 0xAA)) << c.expected;
  }
}

// A network library's side of one dialog: it knows the form from the
// question it asked, serves `selection` to take, records every call, and
// stops offers after `offerLimit` items.
enum class Form { Offer, Take, Identify };
struct FakeDialog {
  Form form = Form::Offer;
  std::vector<NSO_OBJECT> selection;
  size_t offerLimit = 100;
  std::vector<std::string> calls;
};

WORD Service(WORD value, LPVOID record, NETSELECTOBJECTS* request) {
  FakeDialog& d = *static_cast<FakeDialog*>(request->callerData);
  d.calls.push_back(std::to_string(value));
  switch (d.form) {
    case Form::Offer:
      return d.calls.size() <= d.offerLimit ? 1 : 0;
    case Form::Take:
      if (value >= d.selection.size()) return 0;
      std::memcpy(record, &d.selection[value], sizeof(NSO_OBJECT));
      return 1;
    case Form::Identify:
      static_cast<NSO_VIEWRECORD*>(record)->window = value;
      return 1;
  }
  return 0;
}

NETSELECTOBJECTS Request(FakeDialog& d, Form form) {
  d.form = form;
  NETSELECTOBJECTS r{};
  r.size = NETSELECTOBJECTS_SIZE;
  r.callerData = &d;
  r.service = Service;
  return r;
}

TEST(NsoService, TakeCopiesEachSelectedObjectUntilNoneIsLeft) {
  for (size_t count : {0u, 1u, 3u}) {
    FakeDialog d;
    for (size_t i = 0; i < count; ++i) {
      NSO_OBJECT o{};
      o.kind = 1;
      std::snprintf(o.name, sizeof o.name, "USER%zu", i);
      d.selection.push_back(o);
    }
    NETSELECTOBJECTS r = Request(d, Form::Take);
    std::vector<std::string> taken;
    NSO_OBJECT buffer;
    for (WORD i = 0; NsoTake(&r, i, &buffer); ++i) taken.push_back(buffer.name);
    ASSERT_EQ(taken.size(), count);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(taken[i], "USER" + std::to_string(i));
    EXPECT_EQ(d.calls.size(), count + 1);  // the last take found nothing
    EXPECT_EQ(r.size, NETSELECTOBJECTS_SIZE);
  }
}

TEST(NsoService, OfferAndIdentifyPassTheRecordAndTheRequest) {
  FakeDialog d;
  d.offerLimit = 2;
  NETSELECTOBJECTS r = Request(d, Form::Offer);
  NSO_VIEWRECORD view{};
  EXPECT_EQ(NsoOffer(&r, &view), 1);
  EXPECT_EQ(NsoOffer(&r, &view), 1);
  EXPECT_EQ(NsoOffer(&r, &view), 0);  // the dialog stops the caller
  EXPECT_EQ(d.calls, (std::vector<std::string>{"0", "0", "0"}));

  r = Request(d, Form::Identify);
  EXPECT_EQ(NsoIdentify(&r, 0x1234, &view), 1);
  EXPECT_EQ(HWND(view.window), 0x1234);  // a copy: the field is unaligned
}

TEST(NsoService, NoServiceOrNoBufferCallsNothing) {
  FakeDialog d;
  NETSELECTOBJECTS r = Request(d, Form::Take);
  d.selection.push_back(NSO_OBJECT{});
  EXPECT_EQ(NsoTake(&r, 0, nullptr), 0);
  NSO_VIEWRECORD* noView = nullptr;
  EXPECT_EQ(NsoIdentify(&r, 1, noView), 0);
  EXPECT_EQ(NsoOffer(&r, nullptr), 0);
  EXPECT_TRUE(d.calls.empty());

  r.service = nullptr;
  NSO_OBJECT buffer = Dirty();
  NSO_VIEWRECORD view{};
  EXPECT_EQ(NsoTake(&r, 0, &buffer), 0);
  EXPECT_EQ(NsoOffer(&r, &view), 0);
  EXPECT_EQ(NsoIdentify(&r, 1, &view), 0);
  EXPECT_EQ(NsoOffer(nullptr, &view), 0);
  EXPECT_TRUE(AllBytes(&buffer, sizeof buffer, 0xAA));
  EXPECT_TRUE(d.calls.empty());
}

}  // namespace
