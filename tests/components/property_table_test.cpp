// The numbered property table and the script's way to it: every number, name, type and access
// against the documented list; GetProp and SetProp refusing identifiers outside 0..164 (and
// the appear position on write), converting values to the property's type, and the rows
// every object serves itself (name, parent, priority, tag).
#include <gtest/gtest.h>

#include <sstream>

#include "components/vorn_base_list.h"
#include "params/params.h"
#include "resources/error.h"
#include "support/test_components.h"

namespace vorn {
namespace {

// The documented table: number, name, type (i integer, s string, b boolean, r real, e event
// handler; * read only).
const char* const kDocumentedTable =
    "0 PR_NAME s; 1 PR_PARENT s; 2 PR_SOURCE s; 3 PR_LEFT i; 4 PR_TOP i; 5 PR_WIDTH i;"
    "6 PR_HEIGHT i; 7 PR_ZOOMX i; 8 PR_COLOR i; 9 PR_BORDERWIDTH i; 10 PR_BORDERCOLOR i; 11 PR_ALPHA i;"
    "12 PR_PRIORITY i; 13 PR_OFFSETX i; 14 PR_OFFSETY i; 15 PR_FONTNAME s; 16 PR_FONTHEIGHT i; 17 PR_FONTSTYLE i;"
    "18 PR_LINESPACE i; 19 PR_FONTCOLOR i; 20 PR_FONTLINKCOLOR i; 21 PR_FONTBORDERCOLOR i; 22 PR_FONTHOVERCOLOR i; 23 PR_FONTHOVERSTYLE i;"
    "24 PR_HOVERCOLOR i; 25 PR_ANTIALIAS b; 26 PR_DELAY i; 27 PR_PAUSED b; 28 PR_VOLUME i; 29 PR_REPEAT b;"
    "30 PR_BALANCE i; 31 PR_ANGLE i; 32 PR_ONPLAYING e; 33 PR_ONNOTIFY e; 34 PR_ONMOUSEMOVE e; 35 PR_ONMOUSEOUT e;"
    "36 PR_ONLBTNDOWN e; 37 PR_ONLBTNUP e; 38 PR_ONRBTNDOWN e; 39 PR_ONRBTNUP e; 40 PR_ONWHEELDOWN e; 41 PR_ONWHEELUP e;"
    "42 PR_BRIGHTNESS i; 43 PR_ONPLAYEND e; 44 PR_INDEX i; 45 PR_COUNT i; 46 PR_ONLINK e; 47 PR_VISIBLE b;"
    "48 PR_COLCOUNT i; 49 PR_ROWCOUNT i; 50 PR_TEXT s; 51 PR_MARGINX i; 52 PR_MARGINY i; 53 PR_HALIGN i;"
    "54 PR_BORDERSOURCETL s; 55 PR_BORDERSOURCETC s; 56 PR_BORDERSOURCETR s; 57 PR_BORDERSOURCECL s; 58 PR_BORDERSOURCECC s; 59 PR_BORDERSOURCECR s;"
    "60 PR_BORDERSOURCEBL s; 61 PR_BORDERSOURCEBC s; 62 PR_BORDERSOURCEBR s; 63 PR_BORDERHALIGNT i; 64 PR_BORDERHALIGNC i; 65 PR_BORDERHALIGNB i;"
    "66 PR_BORDERVALIGNL i; 67 PR_BORDERVALIGNC i; 68 PR_BORDERVALIGNR i; 69 PR_SCROLLSOURCE s; 70 PR_CHECKSOURCE s; 71 PR_AUTOSCRAP b;"
    "72 PR_ONSELECT e; 73 PR_RCLICKSCRAP b; 74 PR_ONOPENING e; 75 PR_ONOPENED e; 76 PR_ONCLOSING e; 77 PR_ONCLOSED e;"
    "78 PR_CARETX i*; 79 PR_CARETY i*; 80 PR_IGNOREMOUSE i; 81 PR_TEXTPAUSED b; 82 PR_TEXTDELAY i; 83 PR_HOVERSOURCE s;"
    "84 PR_PRESSEDSOURCE s; 85 PR_GROUPINDEX i; 86 PR_ALLOWALLUP b; 87 PR_SELECTED b; 88 PR_CAPTUREMASK b; 89 PR_POWER i;"
    "90 PR_ORIGWIDTH i; 91 PR_ORIGHEIGHT i; 92 PR_APPEARX i*; 93 PR_APPEARY i*; 94 PR_PARTMOTION i; 95 PR_PARAM1 r;"
    "96 PR_PARAM2 r; 97 PR_TOPINDEX i; 98 PR_READONLY b; 99 PR_CURSOR s; 100 PR_POSZOOMED b; 101 PR_ONPLAYSTART e;"
    "102 PR_PARAM3 r; 103 PR_ONMOUSEIN e; 104 PR_ONMAPIN e; 105 PR_ONMAPOUT e; 106 PR_MAPSOURCE s; 107 PR_AMP i;"
    "108 PR_WAVELEN i; 109 PR_SCROLLX i; 110 PR_SCROLLY i; 111 PR_FLIPH b; 112 PR_FLIPV b; 113 PR_ONIDLE e;"
    "114 PR_DISTANCEX i; 115 PR_DISTANCEY i; 116 PR_CLIPLEFT i; 117 PR_CLIPTOP i; 118 PR_CLIPWIDTH i; 119 PR_CLIPHEIGHT i;"
    "120 PR_DURATION i; 121 PR_THUMBSOURCE s; 122 PR_BUTTONSOURCE s; 123 PR_MIN i; 124 PR_MAX i; 125 PR_VALUE i;"
    "126 PR_ORIENTATION i; 127 PR_SMALLCHANGE i; 128 PR_LARGECHANGE i; 129 PR_MAPTEXT s; 130 PR_GLYPHWIDTH i; 131 PR_GLYPHHEIGHT i;"
    "132 PR_ZOOMY i; 133 PR_CLICKEDSOURCE s; 134 PR_ANIPAUSED b; 135 PR_ONHOLD e; 136 PR_ONRELEASE e; 137 PR_REVERSE b;"
    "138 PR_PLAYING b*; 139 PR_REWINDONLOAD b; 140 PR_COMPOTYPE i*; 141 PR_FONTSHADOWCOLOR i; 142 PR_FONTBORDER i; 143 PR_FONTSHADOW i;"
    "144 PR_ONKEYDOWN e; 145 PR_ONKEYUP e; 146 PR_ONKEYREPEAT e; 147 PR_HANDLEKEY b; 148 PR_ONFOCUSIN e; 149 PR_ONFOCUSOUT e;"
    "150 PR_OVERLAY b; 151 PR_TAG s; 152 PR_CAPTURELINK b; 153 PR_FONTHOVERBORDER i; 154 PR_FONTHOVERBORDERCOLOR i; 155 PR_FONTHOVERSHADOW i;"
    "156 PR_FONTHOVERSHADOWCOLOR i; 157 PR_BARSIZE i; 158 PR_MUTEONLOAD b; 159 PR_PLUSX i; 160 PR_PLUSY i; 161 PR_CARETHEIGHT i*;"
    "162 PR_REPEATPOS i; 163 PR_BLURSPAN i; 164 PR_BLURDELAY i;";

// Maps a type letter of the documented table to a PropType; every letter other than i, s, b and r
// falls through to Event, so 'e' lands there by default.
PropType TypeOfLetter(char c) {
  switch (c) {
    case 'i': return PropType::Int;
    case 's': return PropType::Str;
    case 'b': return PropType::Bool;
    case 'r': return PropType::Real;
    default: return PropType::Event;
  }
}

// Splits the table on ';' and reads each entry as number, name and type, then checks the entry
// both ways: number to info, and name back to number.
TEST(PropertyTableTest, EveryPropertyHasItsDocumentedNumberNameTypeAndAccess) {
  std::istringstream in(kDocumentedTable);
  std::string entry;
  int count = 0;
  while (std::getline(in, entry, ';')) {
    std::istringstream fields(entry);
    int id = -1;
    std::string name, type;
    // Skips an entry that does not yield all three fields, such as one holding only whitespace.
    if (!(fields >> id >> name >> type)) continue;
    SCOPED_TRACE(name);
    // The numbers must run 0, 1, 2 and so on in text order; the assertion stops the test at the
    // first gap or swap, since every later row would also be off by one.
    ASSERT_EQ(id, count);
    const PropertyInfo* info = FindPropertyInfo(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(info->name), name);
    EXPECT_EQ(info->type, TypeOfLetter(type[0]));
    // A row is read only exactly when its type field is two characters ending in '*', as in "i*".
    EXPECT_EQ(info->readOnly, type.size() == 2 && type[1] == '*');
    EXPECT_EQ(PropertyIdOfName(name), id);
    ++count;
  }
  // The count equals kPropertyCount, so the engine has no rows past the last documented one.
  EXPECT_EQ(count, kPropertyCount);
  // Each negative identifier and each at or above kPropertyCount has no info and is not valid,
  // including the int32 extremes.
  for (int id : {-1, -165, kPropertyCount, 255, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(FindPropertyInfo(id), nullptr) << id;
    EXPECT_FALSE(ValidPropertyId(id)) << id;
  }
  // Table types map onto variable types: reals become floats, and event handlers become strings;
  // an identifier outside the table also answers PT_STR.
  EXPECT_EQ(PropertyValueType(PR_LEFT), PT_INT);
  EXPECT_EQ(PropertyValueType(PR_PARAM1), PT_FLOAT);
  EXPECT_EQ(PropertyValueType(PR_VISIBLE), PT_BOOL);
  EXPECT_EQ(PropertyValueType(PR_ONLBTNDOWN), PT_STR);
  EXPECT_EQ(PropertyValueType(-1), PT_STR);
}

class PropertyAccessTest : public ::testing::Test {
 protected:
  // The test kinds must be registered before AddBox can create boxes in the list.
  PropertyAccessTest() { test::UseTestKinds(list); }
  EngineState state;
  TVornBaseList list{state};
};

TEST_F(PropertyAccessTest, IdentifiersOutsideTheTableAreRefusedBothWays) {
  test::TestBox* box = test::AddBox(list, "b", 1, 2, 3, 4, 0);
  TParamInt value;
  value.SetInt(7);
  struct Case {
    int id;
    bool getRaises, setRaises;
  };
  // Each case gives the identifier and whether GetProp and SetProp raise. The appear position
  // reads but refuses writes, while the caret and composition rows, though read only, take a write
  // without raising.
  const Case cases[] = {
      {-1, true, true},          {INT32_MIN, true, true}, {165, true, true}, {255, true, true},
      {PR_APPEARX, false, true}, {PR_APPEARY, false, true}, {PR_CARETX, false, false}, {PR_COMPOTYPE, false, false},
      {PR_LEFT, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TParamInt out;
    // A raising case must throw EVornError with the exact message; if the call returns,
    // ADD_FAILURE records it, and another exception type would escape the catch and fail the test.
    if (c.getRaises) {
      try {
        GetProp(out, *box, c.id);
        ADD_FAILURE() << "GetProp accepted the identifier";
      } catch (const EVornError& e) {
        EXPECT_STREQ(e.what(), kMsgGetPropError);
      }
    } else {
      // The out variable is fresh each case, so a non-raising read leaves no value behind for the
      // next one.
      EXPECT_NO_THROW(GetProp(out, *box, c.id));
    }
    if (c.setRaises) {
      try {
        SetProp(*box, c.id, value);
        ADD_FAILURE() << "SetProp accepted the identifier";
      } catch (const EVornError& e) {
        EXPECT_STREQ(e.what(), kMsgSetPropError);
      }
    } else {
      EXPECT_NO_THROW(SetProp(*box, c.id, value));
    }
  }
  // Read-only rows ignore writes; the appear position always reads 0.
  EXPECT_EQ(box->PropInt(PR_COMPOTYPE), LT_BOX);
  // SetProp raised for PR_APPEARX, so nothing was stored; the read still comes back as 0.
  EXPECT_EQ(box->PropInt(PR_APPEARX), 0);
  EXPECT_EQ(box->Left(), 7);  // the one writable row of the table above
  // The typed accessors never raise for a bad identifier: neutral reads, ignored writes.
  EXPECT_EQ(box->PropInt(-5), 0);
  // An out-of-range string read gives an empty string rather than raising.
  EXPECT_EQ(box->PropStr(400), "");
  // Both writes must return quietly: one identifier is outside the table, the other is a row
  // SetProp refuses.
  box->SetPropInt(-5, 1);
  box->SetPropInt(PR_APPEARX, 1);
}

// Writes go through SetProp with one variable type each, and reads go through GetProp into a
// variable of another type.
TEST_F(PropertyAccessTest, ValuesAreConvertedToThePropertysType) {
  test::TestBox* box = test::AddBox(list, "b", 0, 0, 10, 10, 0);
  TParamStr text;
  text.SetStr("12");
  SetProp(*box, PR_LEFT, text);  // string -> integer
  EXPECT_EQ(box->Left(), 12);
  TParamFloat real;
  real.SetFloat(-3.7L);
  // Truncation is toward zero: -3.7 gives -3, not -4.
  SetProp(*box, PR_TOP, real);  // real -> integer, truncated
  EXPECT_EQ(box->Top(), -3);
  TParamInt zero;
  zero.SetInt(0);
  // Integer 0 becomes false, so the box is hidden.
  SetProp(*box, PR_VISIBLE, zero);  // integer -> flag
  EXPECT_FALSE(box->Visible());
  TParamInt number;
  number.SetInt(42);
  SetProp(*box, PR_CURSOR, number);  // integer -> string
  EXPECT_EQ(box->Cursor(), "42");
  // The text variable still holds "12" and is stored unchanged as the handler string.
  SetProp(*box, PR_ONLBTNDOWN, text);  // event handlers are strings
  EXPECT_EQ(box->Handler(HandlerSlot::LButtonDown), "12");

  // GetProp stores with the property's type into whatever variable it is given.
  TParamStr asText;
  // Left is 12 from the first write, so the string variable receives "12".
  GetProp(asText, *box, PR_LEFT);
  EXPECT_EQ(asText.GetStr(), "12");
  TParamInt asInt;
  // The cursor string "42" is parsed into the integer 42.
  GetProp(asInt, *box, PR_CURSOR);
  EXPECT_EQ(asInt.GetInt(), 42);
  TParamFloat asReal;
  // Top is -3 after truncation, stored into the real as -3.0.
  GetProp(asReal, *box, PR_TOP);
  EXPECT_EQ(asReal.GetFloat(), -3.0L);

  // A real beyond the integer range fails the write and changes nothing.
  TParamFloat huge;
  // 1e12 lies outside the 32-bit integer range, so the conversion raises before the store, and
  // Left keeps the 12 written earlier.
  huge.SetFloat(1e12L);
  EXPECT_THROW(SetProp(*box, PR_LEFT, huge), EVornError);
  EXPECT_EQ(box->Left(), 12);

  // Typed accessors convert the same way.
  box->SetPropStr(PR_WIDTH, "25");
  // "25" is parsed into the width, and reading it back as a string and as a real gives the same
  // value in each form.
  EXPECT_EQ(box->Width(), 25);
  EXPECT_EQ(box->PropStr(PR_WIDTH), "25");
  EXPECT_EQ(box->PropReal(PR_WIDTH), 25.0L);
}

TEST_F(PropertyAccessTest, RowsEveryObjectServesItself) {
  test::TestBox* onCurrent = test::AddBox(list, "cur", 0, 0, 1, 1, 0);
  test::TestBox* onOther = test::AddBox(list, "oth", 0, 0, 1, 1, 0, &list.OtherBase());
  test::TestBox* child = test::AddBox(list, "kid", 0, 0, 1, 1, 0, onCurrent);
  test::TestBox* loose = list.Create<test::TestBox>();
  // The parent row gives "" for a control on the current base, "\001" for one on the other base,
  // and the parent's name for a child; a control with no parent also reads "".
  EXPECT_EQ(onCurrent->PropStr(PR_PARENT), "");
  EXPECT_EQ(onOther->PropStr(PR_PARENT), "\001");
  EXPECT_EQ(child->PropStr(PR_PARENT), "cur");
  EXPECT_EQ(loose->PropStr(PR_PARENT), "");

  // Writing the parent resolves parent names (base names are absolute here).
  child->SetPropStr(PR_PARENT, "\001BASE1");
  // Base names are absolute when writing, so "\001BASE1" is Base(1) whichever base is current.
  EXPECT_EQ(child->Parent(), &list.Base(1));
  // A name that resolves to no control leaves the parent as it was.
  child->SetPropStr(PR_PARENT, "no such control");
  EXPECT_EQ(child->Parent(), &list.Base(1));
  // An empty name puts the control back on the current base.
  child->SetPropStr(PR_PARENT, "");
  EXPECT_EQ(child->Parent(), &list.CurrentBase());
  // A write to a base's parent row is ignored, so the base keeps a null parent.
  list.CurrentBase().SetPropStr(PR_PARENT, "cur");  // a base has no parent
  EXPECT_EQ(list.CurrentBase().Parent(), nullptr);

  // The priority resets the second sort key; the tag is stored as it is.
  onCurrent->SetOrder(5);
  // Writing the priority also clears the order that was set to 5, so the order reads 0.
  onCurrent->SetPropInt(PR_PRIORITY, 3);
  EXPECT_EQ(onCurrent->Priority(), 3);
  EXPECT_EQ(onCurrent->Order(), 0);
  // The tag keeps its high bytes exactly as written, with no conversion.
  onCurrent->SetPropStr(PR_TAG, "t\x82\xa0");
  EXPECT_EQ(onCurrent->PropStr(PR_TAG), "t\x82\xa0");
  EXPECT_EQ(onCurrent->PropStr(PR_NAME), "cur");
  // A rename through PR_NAME updates the lookup, so the new name finds the control.
  onCurrent->SetPropStr(PR_NAME, "renamed");
  EXPECT_EQ(list.FindObject("renamed"), onCurrent);
}

}  // namespace
}  // namespace vorn
