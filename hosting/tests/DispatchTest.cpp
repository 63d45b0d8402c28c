// Late binding through a Dispatch<T> table: names, DISPIDs, the calls each member takes, the
// conversions at the boundary, by-reference arguments and events raised by number.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hosting/Dispatch.h"
#include "hosting/HostError.h"
#include "hosting/Object.h"
#include "hosting/Picture.h"
#include "hosting/Text.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

// A small class with one member of every shape that a table can bind.
class Gauge : public Object {
public:
    // The numbers are neither dense nor in the order of the table: Caption is 3 but is bound
    // before Step, which is 2, and kFar lies far from the rest. The tests on slot order and on
    // unknown DISPIDs rely on these gaps.
    enum : DispId {
        kValue = 0,
        kCaption = 3,
        kStep = 2,
        kPicture = 4,
        kBuddy = 5,
        kSerial = 6,
        kSecret = 7,
        kEnabled = 8,
        kSwap = 9,
        kAdd = 10,
        kLabel = 11,
        kFar = 0x60030001
    };
    // Events are numbered apart from members, so kDone and kStep can both be 2.
    enum : DispId { kChanging = 1, kDone = 2 };

    // Both ways of naming a member are mixed on purpose: with the member pointer as a template
    // argument, and as a run-time argument that the entry stores. Both must behave the same.
    static const Dispatch<Gauge>& table() {
        // Built once, on the first call, and shared by all gauges. It must stay one object,
        // because the tests compare the addresses of the members it describes.
        static const Dispatch<Gauge> t =
            Dispatch<Gauge>("_Gauge", "__Gauge")
                .property<&Gauge::value, &Gauge::set_value>("Value", kValue)
                .property<&Gauge::caption, &Gauge::set_caption>("Caption", kCaption)
                .property("Step", kStep, &Gauge::step, &Gauge::set_step)
                .property<&Gauge::picture, &Gauge::set_picture>("Picture", kPicture)
                .property("Buddy", kBuddy, &Gauge::buddy, &Gauge::set_buddy)
                .property_get<&Gauge::serial>("Serial", kSerial)
                .property_let("Secret", kSecret, &Gauge::set_secret)
                .field<&Gauge::enabled>("Enabled", kEnabled)
                .method<&Gauge::swap>("Swap", kSwap, {"A", "B"})
                .method("Add", kAdd, &Gauge::add)
                .property_fn<std::string>(
                    "Label", kLabel, [](Gauge& g) { return g.m_caption; },
                    [](Gauge& g, std::string c) { g.m_caption = std::move(c); })
                .property("Far", kFar, &Gauge::value, &Gauge::set_value)
                .event("Changing", kChanging,
                       {{"NewValue", VarType::Long, false}, {"Cancel", VarType::Boolean, true}})
                .event("Done", kDone);
        return t;
    }
    const TypeInfo& type_info() const override { return table().type_info(); }
    // An override hides the base class's other overloads of invoke, so the using-declaration after
    // it is what keeps them callable on a Gauge.
    Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        return table().invoke(*this, id, call, args);
    }
    using Object::invoke;

    std::int32_t value() const { return m_value; }
    void set_value(std::int32_t v) { m_value = v; }
    std::string caption() const { return m_caption; }
    // Taken by const reference where the getter returns by value: the table has to see a plain
    // string in both.
    void set_caption(const std::string& c) { m_caption = c; }
    std::int16_t step() const { return m_step; }
    void set_step(std::int16_t s) { m_step = s; }
    PictureRef picture() const { return m_picture; }
    void set_picture(PictureRef p) { m_picture = std::move(p); }
    ObjectRef buddy() const { return m_buddy; }
    void set_buddy(ObjectRef b) { m_buddy = std::move(b); }
    // Bound with a getter alone, which makes a Let of it fail with 383.
    std::int32_t serial() const { return 77; }
    // Bound with a setter alone. The value goes to a public field so that a test can see the
    // effect without a Get, which fails with 394.
    void set_secret(const std::string& s) { secret = s; }
    // The non-const references are what mark both parameters as by-reference in the type
    // information and have their new values written back to the caller.
    void swap(std::int16_t& a, std::int16_t& b) { std::swap(a, b); }
    std::int32_t add(std::int32_t a, std::int32_t b) { return a + b; }

    // Raises Changing; true when a handler cancelled the change.
    bool fire_changing(std::int32_t new_value) {
        // The order must be that of the parameters declared for the event in the table: NewValue,
        // then Cancel. Cancel starts as False on each raise, so an earlier cancellation does not
        // carry over.
        Variant args[] = {Variant(new_value), Variant(False)};
        raise_event(kChanging, args);
        // Handlers write into the array itself, so the answer is read from it after the raise.
        return bool(args[1].to_boolean());
    }
    void fire_done() { raise_event(kDone, {}); }

    // Public because the table binds the data member directly, with no accessor between.
    VBool enabled = True;
    std::string secret;

private:
    std::int32_t m_value = 0;
    std::string m_caption;
    std::int16_t m_step = 1;
    PictureRef m_picture;
    ObjectRef m_buddy;
};

// What one call gave: either a result, or an error beside an Empty result.
struct Outcome {
    Variant result;
    std::optional<HostError> error;
};

// Makes a call by name and turns a HostError into data, so that a table of cases can look at it.
// The arguments are a copy: whatever the call writes back is lost here, and the tests of
// by-reference arguments call the object directly instead. Any other exception passes through and
// fails the test.
Outcome call(Object& o, std::string_view name, Call how, std::vector<Variant> args = {}) {
    try {
        return {o.invoke(name, how, args), std::nullopt};
    } catch (const HostError& e) {
        return {Variant(), e};
    }
}

TEST(Dispatch, LetThenGetByNameOfAnyCaseConvertsToTheMemberType) {
    struct Case {
        const char* let_name;
        Variant value;
        const char* get_name;
        Variant expected;
    };
    // Each value is let in one type and read back in the member's own. 2.5 gives 2 and 3.5 gives
    // 4, which together tell ties to even from rounding up or cutting off. Far shares its
    // accessors with Value, so what is let through one is read through the other.
    const Case cases[] = {
        {"vAlUe", Variant("123"), "VALUE", Variant(std::int32_t(123))},
        {"value", Variant(2.5), "Value", Variant(std::int32_t(2))},  // ties to even
        {"STEP", Variant(3.5), "step", Variant(std::int16_t(4))},
        {"caption", Variant(std::int16_t(-5)), "CAPTION", Variant("-5")},
        {"Enabled", Variant(std::int16_t(0)), "enabled", Variant(False)},
        {"eNaBlEd", Variant("True"), "Enabled", Variant(True)},
        {"far", Variant(std::int32_t(9)), "Value",
         Variant(std::int32_t(9))},  // a DISPID past the direct table
    };
    for (const auto& c : cases) {
        // A new object for each case, so that no value left by an earlier one can pass for a
        // conversion.
        Gauge g;
        const Outcome let = call(g, c.let_name, Call::Let, {c.value});
        ASSERT_FALSE(let.error) << c.let_name << ": " << let.error->what();
        const Outcome got = call(g, c.get_name, Call::Get);
        ASSERT_FALSE(got.error) << c.get_name << ": " << got.error->what();
        EXPECT_EQ(got.result, c.expected)
            << c.let_name << " then " << c.get_name << " gave " << variant_literal(got.result);
    }
    Gauge g;  // write-only: only the effect can be seen
    // The number becomes the string the setter takes.
    g.let("SECRET", Variant(std::int16_t(12)));
    EXPECT_EQ(g.secret, "12");
}

TEST(Dispatch, CallsThatAMemberDoesNotTakeFailWithTheRuntimesErrors) {
    struct Case {
        const char* name;
        Call how;
        std::vector<Variant> args;
        int error;
        const char* description_has;
    };
    auto picture = std::make_shared<const Picture>(1, 1, 0xFF000000u);
    // The limits are those of the member's type: 70000 and -32769 lie outside the 16 bits of Step,
    // and 3e10 outside the 32 bits of Value. An unknown name is reported in the caller's own
    // spelling. Add refuses a Let as unsupported though the argument count is wrong as well, so
    // the kind of call decides before the count.
    const Case cases[] = {
        {"Nonesuch", Call::Get, {}, err::NotSupported, "Nonesuch"},
        {"nOnEsUcH", Call::Let, {Variant(1)}, err::NotSupported, "nOnEsUcH"},
        {"Frobnicate", Call::Method, {}, err::NotSupported, "Frobnicate"},
        {"Value", Call::Let, {Variant("abc")}, err::TypeMismatch, ""},
        {"Value", Call::Let, {Variant(picture)}, err::TypeMismatch, ""},
        {"Step", Call::Let, {Variant(std::int32_t(70000))}, err::Overflow, ""},
        {"Step", Call::Let, {Variant("-32769")}, err::Overflow, ""},
        {"Value", Call::Let, {Variant(3e10)}, err::Overflow, ""},
        {"Secret", Call::Get, {}, 394, "Secret"},
        {"Serial", Call::Let, {Variant(1)}, 383, "Serial"},
        {"Value", Call::Let, {}, 450, "Value"},
        {"Add", Call::Method, {Variant(1)}, 450, "Add"},
        {"Swap", Call::Method, {Variant(1), Variant(2), Variant(3)}, 450, "Swap"},
        // No property takes index arguments: extra ones are refused, never dropped.
        {"Value", Call::Get, {Variant(1)}, 450, "Value"},
        {"Value", Call::Method, {Variant(1), Variant(2)}, 450, "Value"},
        {"Value", Call::Let, {Variant(1), Variant(2), Variant(5)}, 450, "Value"},
        {"Serial", Call::Get, {Variant(1)}, 450, "Serial"},
        {"Secret", Call::Let, {Variant(1), Variant("x")}, 450, "Secret"},
        {"Enabled", Call::Get, {Variant(1)}, 450, "Enabled"},
        {"Enabled", Call::Let, {Variant(1), Variant(0)}, 450, "Enabled"},
        {"Label", Call::Get, {Variant("x")}, 450, "Label"},
        {"Label", Call::Let, {Variant("x"), Variant("y")}, 450, "Label"},
        {"Label", Call::Let, {}, 450, "Label"},
        {"Add", Call::Let, {Variant(1)}, err::NotSupported, "Add"},
        // Set assigns a reference: only object and picture members take it.
        {"Value", Call::Set, {Variant(std::int32_t(1))}, err::NotSupported, "Value"},
        {"Caption", Call::Set, {Variant("x")}, err::NotSupported, "Caption"},
        {"Picture", Call::Set, {Variant(std::int32_t(1))}, err::TypeMismatch, ""},
        {"Buddy", Call::Set, {Variant("x")}, err::ObjectRequired, ""},
    };
    for (const auto& c : cases) {
        Gauge g;
        const Outcome o = call(g, c.name, c.how, c.args);
        ASSERT_TRUE(o.error) << c.name << " call " << int(c.how) << " did not fail";
        EXPECT_EQ(o.error->number(), c.error) << c.name << ": " << o.error->what();
        // Cases with an empty text check the number alone, since an empty string is found in any
        // description.
        EXPECT_NE(o.error->description().find(c.description_has), std::string::npos)
            << c.name << ": " << o.error->description();
        // Both members start at these values, so a refused Let that had stored one of its
        // arguments first, such as the 5 of the three given to Value, would show here.
        EXPECT_EQ(g.value(), 0) << c.name << ": a refused call changes nothing";
        EXPECT_EQ(g.caption(), "") << c.name << ": a refused call changes nothing";
    }
}

TEST(Dispatch, SetAndLetOfObjectAndPictureMembersKeepTheReference) {
    Gauge g;
    auto picture = std::make_shared<const Picture>(2, 2, 0xFF112233u);
    auto buddy = std::make_shared<Gauge>();
    g.set("picture", Variant(picture));
    g.set("BUDDY", Variant(buddy));
    // Shared pointers compare by address, so a copy of the picture with the same pixels would not
    // pass.
    EXPECT_EQ(g.get("Picture").to_picture(), picture);
    EXPECT_EQ(g.get("Buddy").to_object(), buddy);
    // Let of a picture member stores the same reference; Let of Empty clears it.
    auto other = std::make_shared<const Picture>(1, 1, 0u);
    g.let("Picture", Variant(other));
    EXPECT_EQ(g.picture(), other);
    // An Empty variant stands for no picture, and the member ends up null.
    g.let("Picture", Variant());
    EXPECT_EQ(g.picture(), nullptr);
}

TEST(Dispatch, ByReferenceArgumentsAreWrittenBackAndByValueOnesAreNot) {
    Gauge g;
    // The string shows that an argument is converted to the parameter's type first and written
    // back in that type: \"8\" goes in second, and the Integer 8 comes out first.
    std::vector<Variant> swap_args = {Variant(std::int16_t(3)), Variant("8")};
    g.call("sWaP", swap_args);
    EXPECT_EQ(swap_args[0], Variant(std::int16_t(8)));
    EXPECT_EQ(swap_args[1], Variant(std::int16_t(3)));

    std::vector<Variant> add_args = {Variant("2"), Variant(2.5)};
    // \"2\" becomes 2 and 2.5 becomes 2, a tie to even, hence 4. The caller's variants keep their
    // own types and values, as the next two checks show.
    EXPECT_EQ(g.call("Add", add_args), Variant(std::int32_t(4)));
    EXPECT_EQ(add_args[0], Variant("2"));
    EXPECT_EQ(add_args[1], Variant(2.5));

    // A conversion that fails leaves the caller's arguments and the object as they were.
    std::vector<Variant> bad = {Variant(std::int16_t(1)), Variant("x")};
    // The first argument converts and the second cannot, so the swap must not run with half of its
    // arguments.
    EXPECT_THROW(g.call("Swap", bad), HostError);
    EXPECT_EQ(bad[0], Variant(std::int16_t(1)));
}

// Enough members and events for the name index to grow several times: every name is found in
// any case, and names that differ by a character, a case-less character or the length are not.
TEST(Dispatch, ManyNamesAreFoundInAnyCaseAndNearMissesAreNot) {
    // Fills in only the name and the DISPID, which is all that the lookups here need; no accessor
    // stands behind these members.
    const auto member = [](std::string name, DispId dispid) {
        MemberInfo m;
        m.name = std::move(name);
        m.dispid = dispid;
        return m;
    };
    TypeInfo info("_Many", "__Many");
    // Members and events get the same DISPIDs, 1 to 300, in one TypeInfo, so a lookup that mixed
    // the two kinds would return the wrong entry.
    for (int i = 0; i < 300; ++i) {
        info.add_member(member("Member_" + std::to_string(i), DispId(i + 1)));
        EventInfo event;
        event.name = "Event" + std::to_string(i);
        event.dispid = DispId(i + 1);
        info.add_event(event);
    }
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_NE(info.find("mEMBER_" + n), nullptr) << n;
        EXPECT_EQ(info.find("MEMBER_" + n)->dispid, DispId(i + 1)) << n;
        ASSERT_NE(info.find_event("eVeNt" + n), nullptr) << n;
        EXPECT_EQ(info.find_event("EVENT" + n)->dispid, DispId(i + 1)) << n;
        // The underscore is 0x5F and \\x7f is 0x7F, one bit apart, the same bit that separates
        // capitals from small letters. Folding case by setting that bit on every character would
        // take the two names for one. The other misses add, drop or replace a character, and the
        // last has the start of an event's name.
        for (const std::string& miss :
             {"Member_" + n + "x", "Member" + n, "Member\x7f" + n, "Member " + n, "Event_" + n})
            EXPECT_EQ(info.find(miss), nullptr) << miss;
    }
    // '@' and '`' differ by the bit that tells capitals from small letters, and are no letters.
    TypeInfo odd("_Odd", "__Odd");
    odd.add_member(member("a@", 1));
    // The letter still folds while the sign after it is compared exactly.
    EXPECT_NE(odd.find("A@"), nullptr);
    EXPECT_EQ(odd.find("a`"), nullptr);
    EXPECT_EQ(odd.find(""), nullptr);
    // A TypeInfo without members has nothing indexed, and a search in it must still end with null.
    EXPECT_EQ(TypeInfo().find("a"), nullptr);
}

TEST(Dispatch, DispidsAndNamesFindTheSameMembersInSlotOrder) {
    const TypeInfo& info = Gauge::table().type_info();
    EXPECT_EQ(info.name(), "_Gauge");
    EXPECT_EQ(info.event_interface(), "__Gauge");
    std::vector<std::string> slots;
    for (const MemberInfo& m : info.members()) {
        slots.push_back(m.name);
        // Compares addresses: each way of finding a member must lead to the very entry in the
        // list, not to an equal copy.
        EXPECT_EQ(info.find(m.dispid), &m) << m.name;
        EXPECT_EQ(info.find(m.name), &m) << m.name;
        EXPECT_EQ(info.find(ascii_lower(m.name)), &m) << m.name;
        EXPECT_EQ(info.dispid_of(m.name), m.dispid) << m.name;
    }
    // The order in which the table binds them, not that of the DISPIDs: Caption, 3, comes before
    // Step, 2.
    const std::vector<std::string> declared = {"Value", "Caption", "Step",   "Picture",
                                               "Buddy", "Serial",  "Secret", "Enabled",
                                               "Swap",  "Add",     "Label",  "Far"};
    EXPECT_EQ(slots, declared);
    EXPECT_EQ(info.find(DispId(99)), nullptr);
    // A name cut short and, next, one with a letter too many: neither the start of a name nor a
    // name within a longer one is a match.
    EXPECT_EQ(info.find("Valu"), nullptr);
    EXPECT_EQ(info.find("Values"), nullptr);

    // What hosts read from the type information.
    struct Access {
        const char* name;
        bool get, let, set;
        VarType type;
    };
    // Only the picture and object members can be Set. A method such as Add counts as readable, and
    // its type is that of its result.
    const Access access[] = {
        {"Value", true, true, false, VarType::Long},
        {"Step", true, true, false, VarType::Integer},
        {"Picture", true, true, true, VarType::Picture},
        {"Buddy", true, true, true, VarType::Object},
        {"Serial", true, false, false, VarType::Long},
        {"Secret", false, true, false, VarType::String},
        {"Enabled", true, true, false, VarType::Boolean},
        {"Add", true, false, false, VarType::Long},
    };
    for (const auto& a : access) {
        const MemberInfo* m = info.find(a.name);
        ASSERT_NE(m, nullptr) << a.name;
        EXPECT_EQ(m->can_get, a.get) << a.name;
        EXPECT_EQ(m->can_let, a.let) << a.name;
        EXPECT_EQ(m->can_set, a.set) << a.name;
        EXPECT_EQ(m->type, a.type) << a.name;
    }
    const MemberInfo* swap = info.find("swap");
    ASSERT_EQ(swap->params.size(), 2u);
    EXPECT_EQ(swap->params[0].name, "A");
    // Nothing in the table says by-reference for Swap, which lists only the names A and B; it
    // follows from the int16 references in the method's signature. Add takes its arguments by
    // value and so reports false.
    EXPECT_TRUE(swap->params[0].by_ref);
    EXPECT_EQ(swap->params[1].type, VarType::Integer);
    EXPECT_FALSE(info.find("Add")->params[0].by_ref);

    Gauge g;
    Variant v(std::int32_t(5));
    // Written under the far DISPID and read under 0: the two entries reach the same value, one of
    // them from outside the direct table.
    g.invoke(Gauge::kFar, Call::Let, std::span<Variant>(&v, 1));
    EXPECT_EQ(g.invoke(Gauge::kValue, Call::Get, {}), v);
    // A DISPID between two members, past them all, negative, or near the one far member: every
    // kind of call is error 438.
    for (const DispId id : {DispId(1), DispId(99), DispId(-5), DispId(Gauge::kFar + 1)}) {
        for (const Call how : {Call::Get, Call::Let, Call::Set, Call::Method}) {
            // Declared inside the loop so that each call gets a fresh argument.
            Variant arg(std::int32_t(1));
            try {
                g.invoke(id, how, std::span<Variant>(&arg, 1));
                ADD_FAILURE() << "DISPID " << id << " answered call " << int(how);
            } catch (const HostError& e) {
                EXPECT_EQ(e.number(), err::NotSupported) << "DISPID " << id << " call " << int(how);
            }
        }
    }
}

TEST(DispatchEvents, RaisedByNumberToHandlersInOrderWhichChangeByReferenceArguments) {
    const TypeInfo& info = Gauge::table().type_info();
    ASSERT_NE(info.find_event("cHANGING"), nullptr);
    EXPECT_EQ(info.find_event("changing")->dispid, Gauge::kChanging);
    // The number 2 is Done here and Step among the members.
    EXPECT_EQ(info.find_event(Gauge::kDone)->name, "Done");

    Gauge g;
    std::vector<std::string> heard;
    // The number returned identifies the handler and is what disconnect takes.
    const int first = g.connect([&](Object& source, const EventInfo& ev, std::span<Variant> args) {
        EXPECT_EQ(&source, &g);
        std::string line = "first " + ev.name;
        for (const Variant& a : args) line += " " + variant_literal(a);
        heard.push_back(line);
    });
    // Cancels only above 100, so the raise with 50 shows that listening alone does not cancel.
    const int second = g.connect([&](Object&, const EventInfo& ev, std::span<Variant> args) {
        heard.push_back("second " + ev.name);
        if (ev.dispid == Gauge::kChanging && args[0].to_long() > 100) args[1] = Variant(True);
    });
    EXPECT_TRUE(g.has_event_handlers());

    EXPECT_FALSE(g.fire_changing(50));
    EXPECT_TRUE(g.fire_changing(150));
    g.fire_done();
    // The first handler reads Cancel as false even for 150, because it runs before the second one
    // sets it. That fixes the order of the calls as well as the values.
    const std::vector<std::string> expected = {
        "first Changing 50 false", "second Changing", "first Changing 150 false",
        "second Changing",         "first Done",      "second Done"};
    EXPECT_EQ(heard, expected);

    heard.clear();
    g.disconnect(second);
    EXPECT_FALSE(g.fire_changing(150));  // the handler that cancelled is gone
    EXPECT_EQ(heard, std::vector<std::string>{"first Changing 150 false"});
    g.disconnect(first);
    g.disconnect(first);  // twice is harmless
    EXPECT_FALSE(g.has_event_handlers());
    heard.clear();
    // With no handler left, raising an event does nothing and does not fail.
    g.fire_done();
    EXPECT_TRUE(heard.empty());
}

// Whatever a handler throws ends the event and reaches the raiser as a HostError, which is what
// a control's trap catches: a HostError as it is, any other error as 440 with its message.
TEST(DispatchEvents, AHandlersFailureReachesTheRaiserAsAHostError) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        int number;
        std::string description;
    };
    // Running out of memory is the one standard exception here that has its own number, 7, instead
    // of 440. The thrown int has no message to pass on, so the event supplies a text of its own.
    const Case cases[] = {
        {"a host error", [] { throw HostError(err::Overflow); }, err::Overflow, "Overflow"},
        {"a host's own error", [] { throw std::runtime_error("form.lua:3: roto"); },
         err::Automation, "form.lua:3: roto"},
        {"the handler's error of a host", [] { throw HandlerError("roto", "barra_Cambio"); },
         err::Automation, "roto"},
        {"memory", [] { throw std::bad_alloc(); }, 7, "Out of memory"},
        {"not an error", [] { throw 42; }, err::Automation,
         "the handler failed with something that is not an error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gauge g;
        int after = 0;
        // Connected before the counting handler, so the failure comes first and the counter stays
        // at 0 if the event really stops there.
        g.connect([&](Object&, const EventInfo&, std::span<Variant>) { c.fail(); });
        g.connect([&](Object&, const EventInfo&, std::span<Variant>) { ++after; });
        const HostError e = test::thrown_error([&] { g.fire_done(); });
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.description(), c.description);
        EXPECT_EQ(after, 0) << "the event ended at the failing handler";
    }
    // A host's handler error comes through whole: it reads as the message its handler raised
    // and names the handler.
    Gauge g;
    g.connect([](Object&, const EventInfo&, std::span<Variant>) {
        throw HandlerError("form.lua:3: roto", "barra_Cambio");
    });
    // Without the flag, a raise that threw nothing would skip the checks in the catch block and
    // the test would pass.
    bool caught = false;
    try {
        g.fire_done();
    } catch (const HandlerError& e) {
        // Reached only if the exception keeps its own type: wrapped in a plain HostError, it would
        // not match this catch and the handler's name would be lost.
        caught = true;
        EXPECT_STREQ(e.what(), "form.lua:3: roto");
        EXPECT_EQ(e.handler(), "barra_Cambio");
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(HostError::standard_description(err::Automation), "Automation error");
}

}  // namespace
}  // namespace lustrin
