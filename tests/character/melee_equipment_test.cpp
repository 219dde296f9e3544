// The melee equipment manager in a real scene: picking up and dropping weapons and shields at
// their handlers, the attack window, damage per blade part through the physics' trigger reports,
// and recoil against a wall.
#include "character/melee_equipment_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "character/melee_fixture.h"

namespace aisle {
namespace {

using nlohmann::json;
using test::Melee;
using test::Shield;
using test::Sword;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Equips a hero with swords and shields by message, swings them at dummies and walls, and checks
// what the manager holds, sends and traces. Most tests equip first, open the attack window with
// "SetInAttack" and then either step the physics, so that the blade's parts report their own
// contacts, or send the hit message by hand. The manager turns an accepted hit into "TakeDamage"
// or "TriggerRecoil", which listening components write down. Each part of the blade remembers whom
// it has hit until the window closes, and a flag on the manager refuses a pick-up while another is
// under way.
json ev(const char* kind, const char* who, const std::string& item, const char* slot) {
    return {{"ev", kind}, {"who", who}, {"item", item}, {"slot", slot}};
}

// --- equipping and dropping --------------------------------------------------------------------

TEST_F(Melee, PickingUpHangsTheItemOnItsHandlerWithPhysicsOff) {
    Sword s = sword("Sword", 25);
    Shield sh = shield("Buckler");
    run(1);
    EXPECT_TRUE(s.collectable->usingPhysics());  // lying free at first
    equip(s);
    // The shield is sent as an object reference and has its own message and handler, so it goes to
    // the other hand without dropping the sword.
    hero.sendMessage("SetShieldHandler", sh.ref());
    EXPECT_EQ(manager.currentMeleeWeapon.get(), s.weapon);
    EXPECT_EQ(manager.currentCollectableWeapon.get(), s.collectable);
    EXPECT_EQ(manager.currentMeleeShield.get(), sh.shield);
    EXPECT_EQ(s.object->parent(), weaponHandler);
    EXPECT_EQ(sh.object->parent(), shieldHandler);
    // Once parented the item must take the handler's place and direction: the offset is about zero
    // and the two up vectors have a dot product of about 1.
    const Vec3 at = s.object->position() - weaponHandler->position();
    EXPECT_LT(at.length(), 1e-5f);
    EXPECT_GT(s.object->up().dot(weaponHandler->up()), 0.9999f);
    // Held: kinematic without gravity, the body collider off and a trigger, no pick-up sphere.
    auto* rb = s.object->get<Rigidbody>();
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_FALSE(s.object->get<BoxCollider>()->enabled());
    EXPECT_TRUE(s.object->get<BoxCollider>()->isTrigger);
    EXPECT_FALSE(s.object->get<SphereCollider>()->enabled());
    // The weapon is wired to the manager's own hit settings and its parts to the weapon.
    EXPECT_EQ(s.weapon->hitProperties.get(), manager.hitProperts.get());
    EXPECT_EQ(s.weapon->hitTop->hitBarPoint, HitBarPoint::Top);
    EXPECT_EQ(s.weapon->hitCenter->hitBarPoint, HitBarPoint::Center);
    EXPECT_EQ(s.weapon->hitBotton->hitBarPoint, HitBarPoint::Bottom);
    EXPECT_EQ(s.weapon->hitBotton->owner.get(), s.weapon);
    // The shield guards the hero's front.
    EXPECT_EQ(sh.shield->root.get(), &hero);
    EXPECT_FALSE(manager.changeWeapon);
    EXPECT_THAT(s.object->path(), ::testing::EndsWith("/RightHand/handler@sword/Sword"));
    EXPECT_THAT(traced({"equip", "drop"}),
                ElementsAre(ev("equip", "Hero", s.object->path(), "weapon"),
                            ev("equip", "Hero", sh.object->path(), "shield")));
}

TEST_F(Melee, PickingUpWhileHoldingDropsTheHeldOneFirstAndDestroysItWhenAsked) {
    Sword old = sword("Old", 10);
    // Only the old sword asks to be destroyed on being dropped, so one swap covers both the drop
    // and the removal.
    old.collectable->destroyOnDrop = true;
    Sword fresh = sword("Fresh", 20);
    equip(old);
    equip(fresh);
    EXPECT_EQ(manager.currentMeleeWeapon.get(), fresh.weapon);
    EXPECT_EQ(e.find("Old"), nullptr);  // destroyed at the end of the frame
    const auto seen = traced({"equip", "drop"});
    // A fatal check, because the lines below index the list and would read past its end if an
    // event were missing.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0]["ev"], "equip");
    EXPECT_EQ(seen[1], ev("drop", "Hero", "Old", "weapon"));  // let go: a root again
    EXPECT_EQ(seen[2], ev("equip", "Hero", fresh.object->path(), "weapon"));
}

TEST_F(Melee, DroppingFreesTheItemAndStopsItsHitBoxes) {
    Sword s = sword("Sword", 25);
    equip(s);
    hero.sendMessage("SetInAttack", true);
    EXPECT_TRUE(s.weapon->active);
    // Put inside the blade's top part after the window has opened, with no step before the drop.
    // The steps that follow would report a hit if dropping left the hit boxes active.
    SceneObject& d = dummy("Dummy", s.part("Top")->position());
    hero.sendMessage("DropWeapon");
    EXPECT_FALSE(s.weapon->active);  // even mid-attack
    EXPECT_EQ(manager.currentMeleeWeapon.get(), nullptr);
    EXPECT_EQ(manager.currentCollectableWeapon.get(), s.collectable);  // until the next scan
    EXPECT_EQ(s.object->parent(), nullptr);
    EXPECT_FALSE(s.object->get<Rigidbody>()->isKinematic);
    EXPECT_TRUE(s.object->get<Rigidbody>()->useGravity);
    EXPECT_TRUE(s.object->get<BoxCollider>()->enabled());
    EXPECT_FALSE(s.object->get<BoxCollider>()->isTrigger);
    EXPECT_TRUE(s.object->get<SphereCollider>()->enabled());
    run(3);
    EXPECT_THAT(d.get<test::Hears>()->damages, IsEmpty());
    // Damage reports and the window are ignored without a weapon.
    hero.sendMessage("SetInAttack", true);
    EXPECT_FALSE(s.weapon->active);
    // Sent by hand, past the physics, to show that the manager itself refuses a hit when it holds
    // no weapon.
    hero.sendMessage("OnDamageHit",
                     HitInfo{HitBarPoint::Top, {}, d.get<Collider>()->refAs<Collider>()});
    EXPECT_THAT(d.get<test::Hears>()->damages, IsEmpty());
}

// The record of the last scan outlives a drop: dropping again must not pull the item out of
// the world, nor out of the hand of whoever picked it up since.
TEST_F(Melee, DroppingTwiceLeavesTheItemWithWhoeverHoldsItNow) {
    Sword s = sword("Sword", 25);
    equip(s);
    hero.sendMessage("DropWeapon");
    SceneObject& villain = e.createObject("Villain");
    villain.setPosition({5, 0, 0});
    // The second figure needs a skeleton for its hand and an animation controller as well, since a
    // manager without a controller removes itself.
    Skeleton& vs = Skeleton::build(villain);
    villain.add<AnimationController>();
    auto& vm = villain.add<MeleeEquipmentManager>();
    SceneObject& vh = e.createObject("handler@sword", vs.bone(HumanBone::RightHand));
    vm.weaponHandlers = {vh.ref()};
    run(1);
    villain.sendMessage("SetWeaponHandler", s.ref());
    // The hero's record still names this sword, so the drop has to check who holds it now before
    // it unparents anything or turns the physics back on.
    hero.sendMessage("DropWeapon");
    EXPECT_EQ(s.object->parent(), &vh);
    EXPECT_EQ(vm.currentMeleeWeapon.get(), s.weapon);
    EXPECT_TRUE(s.object->get<Rigidbody>()->isKinematic);
    // The refused second drop leaves no line in the trace either.
    EXPECT_EQ(traced({"drop"}).size(), 1u);
}

TEST_F(Melee, AMissingHandlerWarnsLeavesEverythingAndBlocksNoLaterPickUp) {
    Sword held = sword("Sword", 25);
    equip(held);
    // The hero has no handler of this name, so the lookup fails while the sword is still in the
    // hand.
    Sword axe = sword("Axe", 40, {2, 0.05f, 2}, "handler@axe");
    run(1);
    const Vec3 axeAt = axe.object->position();
    hero.sendMessage("SetWeaponHandler", axe.ref());
    EXPECT_TRUE(e.log().contains(
        "Missing Axe handler, please create and assign one at the MeleeWeaponManager"));
    EXPECT_EQ(axe.object->parent(), nullptr);
    EXPECT_EQ(axe.object->position(), axeAt);
    // The handler has to be found before the held weapon is let go; in the other order a failed
    // pick-up would leave the hand empty.
    EXPECT_EQ(manager.currentMeleeWeapon.get(), held.weapon);  // nothing dropped
    EXPECT_EQ(held.object->parent(), weaponHandler);
    // The failed request must release the flag, or the shield below would be turned away as a
    // request during another.
    EXPECT_FALSE(manager.changeWeapon);
    Shield sh = shield("Buckler");
    run(1);
    hero.sendMessage("SetShieldHandler", sh.ref());
    EXPECT_EQ(manager.currentMeleeShield.get(), sh.shield);
}

TEST_F(Melee, ARequestDuringAnotherIsIgnored) {
    Sword s = sword("Sword", 25);
    run(1);
    // Set by hand to stand for a pick-up in progress, since a request sent by message is over by
    // the time the call returns.
    manager.changeWeapon = true;
    hero.sendMessage("SetWeaponHandler", s.ref());
    EXPECT_EQ(s.object->parent(), nullptr);
    EXPECT_EQ(manager.currentMeleeWeapon.get(), nullptr);
    // The flag belongs to the request under way, so the one that is turned away must not clear it.
    EXPECT_TRUE(manager.changeWeapon);
    EXPECT_THAT(traced({"equip"}), IsEmpty());
}

TEST(MeleeFigure, AScanThatFindsNoBoneReleasesTheRequest) {
    Engine e;
    e.addSubsystem<Physics>(e);
    SceneObject& f = e.createObject("OneHand");
    Skeleton& s = Skeleton::build(f, 1, {HumanBone::RightHand});
    f.add<AnimationController>();
    auto& m = f.add<MeleeEquipmentManager>();
    SceneObject& h = e.createObject("handler@sword", s.bone(HumanBone::RightLowerArm));
    m.weaponHandlers = {h.ref()};
    SceneObject& item = e.createObject("Stick");
    item.add<MeleeWeapon>();
    auto& c = item.add<CollectableMelee>();
    c.handler = "handler@sword";
    e.frame(test::kFrame);
    f.sendMessage("SetWeaponHandler", c.refAs<CollectableMelee>());
    EXPECT_EQ(m.currentMeleeWeapon.get(), nullptr);
    // Nothing was recorded as held, yet the flag has to be released; left set, it would turn away
    // each later pick-up.
    EXPECT_FALSE(m.changeWeapon);
}

TEST(MeleeFigure, WithoutAnAnimationControllerTheManagerRemovesItself) {
    Engine e;
    SceneObject& f = e.createObject("Statue");
    Skeleton::build(f);
    f.add<MeleeEquipmentManager>();
    e.frame(test::kFrame);
    // The second frame gives the removal time to take effect before the component is looked up.
    e.frame(test::kFrame);
    EXPECT_EQ(f.get<MeleeEquipmentManager>(), nullptr);
}

TEST_F(Melee, AWeaponAlreadyInTheHandIsFoundAtStartUp) {
    Sword s = sword("Sword", 25);
    s.collectable->startUsing = true;
    s.object->setParent(weaponHandler, false);
    // No message is sent: the manager's own scan at start finds the sword under the hand and fills
    // in the same record that a pick-up would.
    run(1);
    EXPECT_EQ(manager.currentMeleeWeapon.get(), s.weapon);
    EXPECT_EQ(manager.bodyCenter.get(), skeleton.bone(HumanBone::Spine));
    EXPECT_TRUE(s.object->get<Rigidbody>()->isKinematic);
    EXPECT_THAT(traced({"equip"}), IsEmpty());  // no request, no pick-up
}

// --- hits ----------------------------------------------------------------------------------------

TEST_F(Melee, TopThenCenterDealThirtyAndSeventyPercentOncePerPartInAWindow) {
    Sword s = sword("Sword", 25);
    equip(s);
    SceneObject& d = dummy("Dummy", s.part("Top")->position());
    auto& health = *d.get<RagdollStandalone>();
    auto& hears = *d.get<test::Hears>();
    hero.sendMessage("SetRecoilLevel", Recoil_ID::hard);
    hero.sendMessage("SetInAttack", true);
    run(5);  // five steps in the top part: one hit
    // 25 x 30 / 100 = 7.5, cut to 7. The dummy stays in the part for five steps, so without the
    // record of who was hit it would be struck again in each.
    EXPECT_THAT(hears.heard, ElementsAre("TakeDamage 7"));
    // Another part keeps its own record, so the same dummy can be hit again within this window: 25
    // x 70 / 100 = 17.5, cut to 17.
    d.setPosition(s.part("Center")->position());
    run(5);
    d.setPosition(s.part("Top")->position());  // back in the top: already hit by it
    run(5);

    EXPECT_THAT(hears.heard, ElementsAre("TakeDamage 7", "TakeDamage 17"));
    // The two hits take 7 + 17 = 24 from a health of 100.
    EXPECT_EQ(health.currentHealth(), 76);
    for (const Damage& dmg : hears.damages) {
        EXPECT_EQ(dmg.sender.get(), &hero);
        EXPECT_EQ(dmg.recoil_id, Recoil_ID::hard);
    }
    EXPECT_THAT(
        traced({"damage"}),
        ElementsAre(json{{"ev", "damage"}, {"to", "Dummy"}, {"value", 7}, {"from", "Hero"}},
                    json{{"ev", "damage"}, {"to", "Dummy"}, {"value", 17}, {"from", "Hero"}}));
    // Closing the window forgets who was hit; the next swing hits again.
    hero.sendMessage("SetInAttack", false);
    EXPECT_THAT(manager.hitTopColliders, IsEmpty());
    // The dummy is still in the top part, so these steps also show that a shut window deals
    // nothing. The hit of 7 expected at the end comes after it opens again.
    run(3);
    hero.sendMessage("SetInAttack", true);

    run(3);

    EXPECT_THAT(hears.heard, ElementsAre("TakeDamage 7", "TakeDamage 17", "TakeDamage 7"));
}

TEST_F(Melee, OutgoingDamageCarriesTheWeaponsFlagsButTheManagersSenderAndRecoil) {
    Sword s = sword("Sword", 40);
    SceneObject& someone = e.createObject("Someone");
    // Sender and recoil differ from what the manager should send, so a record passed on unchanged
    // would fail the checks below.
    s.weapon->damage = Damage(40, true, true, someone.ref(), Recoil_ID::medium);
    equip(s);
    SceneObject& d = dummy("Dummy", s.part("Center")->position());
    hero.sendMessage("SetInAttack", true);
    run(3);
    auto& hears = *d.get<test::Hears>();
    ASSERT_EQ(hears.damages.size(), 1u);
    const Damage& got = hears.damages[0];
    // The centre part's share: 40 x 70 / 100 = 28.
    EXPECT_EQ(got.value, 28);
    EXPECT_TRUE(got.ignoreDefense);
    EXPECT_TRUE(got.activeRagdoll);
    EXPECT_EQ(got.sender.get(), &hero);
    // No "SetRecoilLevel" is sent in this test, so this is the level the manager starts with.
    EXPECT_EQ(got.recoil_id, Recoil_ID::low);
    EXPECT_EQ(s.weapon->damage.value, 40);  // the weapon's own record is untouched
    // The ragdoll flag brings a second message beside the damage; the order of the two is left
    // open.
    EXPECT_THAT(hears.heard, UnorderedElementsAre("TakeDamage 28", "ActivateRagdoll"));
}

struct ShareCase {
    std::int32_t damage;
    float top, center;
    std::int32_t topHit, centerHit;
};

// Joins the scene fixture to the table of values, so each row runs in a scene of its own and no
// record of hits carries over.
class Shares : public Melee, public ::testing::WithParamInterface<ShareCase> {};

// percent x value / 100 in single precision, truncated toward zero.
TEST_P(Shares, EachPartDealsItsShareTruncated) {
    const ShareCase& c = GetParam();
    Sword s = sword("Sword", c.damage);
    s.weapon->damagePercentage = {c.top, c.center};
    equip(s);
    // Far from the blade, so the physics adds no contact and the messages sent by hand are the
    // only hits.
    SceneObject& d = dummy("Dummy", {9, 0, 9});
    const Ref<Collider> target = d.get<Collider>()->refAs<Collider>();
    hero.sendMessage("SetInAttack", true);
    for (HitBarPoint p :
         {HitBarPoint::Top, HitBarPoint::Center, HitBarPoint::Bottom, HitBarPoint::None})
        hero.sendMessage("OnDamageHit", HitInfo{p, {}, target});
    // Four reports give two hits: Bottom and None deal nothing. Top and Center both count although
    // they name the same collider, because each part has its own record.
    EXPECT_THAT(d.get<test::Hears>()->heard,
                ElementsAre("TakeDamage " + std::to_string(c.topHit),
                            "TakeDamage " + std::to_string(c.centerHit)));
}

// Truncation shows in 33 x 33.3 / 100 = 10.99, which gives 10, and in -7.5, which gives -7 where
// rounding down would give -8. A share of 0 still sends its message. 2000000000 x 200 / 100 is
// held at the largest 32-bit value, and a percentage that is not a number gives 0. The smallest
// value is written as a subtraction because 2147483648 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Melee, Shares,
    ::testing::Values(ShareCase{25, 30, 70, 7, 17}, ShareCase{100, 30, 70, 30, 70},
                      ShareCase{1, 30, 70, 0, 0}, ShareCase{-25, 30, 70, -7, -17},
                      ShareCase{33, 33.3f, 66.7f, 10, 22}, ShareCase{10, 0, 150, 0, 15},
                      // Out of 32 bits, or no number at all: held in range.
                      ShareCase{2000000000, 200, 1e30f, 2147483647, 2147483647},
                      ShareCase{7, std::nanf(""), -1e30f, 0, -2147483647 - 1}));

TEST_F(Melee, TheBottomNeverDamages) {
    Sword s = sword("Sword", 25);
    equip(s);
    // The dummy overlaps just the grip; were it wide enough to reach the centre part, that part
    // would deal damage and the test would fail.
    SceneObject& d = dummy("Dummy", s.part("Bottom")->position());
    hero.sendMessage("SetInAttack", true);
    run(5);
    EXPECT_THAT(d.get<test::Hears>()->damages, IsEmpty());
}

TEST_F(Melee, TagsChooseWhatTheBladeMayDamage) {
    Sword s = sword("Sword", 25);
    equip(s);
    SceneObject& crate = dummy("Crate", s.part("Top")->position(), "Untagged");
    hero.sendMessage("SetInAttack", true);
    run(3);
    EXPECT_THAT(crate.get<test::Hears>()->damages, IsEmpty());
    manager.hitProperts->hitDamageTags.clear();  // shared with the weapon: empty lets all in
    // The crate has been in the top part since the first steps. The hit therefore depends on
    // contacts being reported while the overlap lasts, and on the refused ones not having been
    // recorded as hits.
    run(3);
    EXPECT_THAT(crate.get<test::Hears>()->heard, ElementsAre("TakeDamage 7"));
}

TEST_F(Melee, AnInactiveBladeHitsNothing) {
    Sword s = sword("Sword", 25);
    equip(s);
    SceneObject& d = dummy("Dummy", s.part("Center")->position());
    run(5);
    EXPECT_THAT(d.get<test::Hears>()->damages, IsEmpty());
}

// The hero's own capsule surrounds the whole blade; a twin standing in the same place is hit.
TEST_F(Melee, ACharactersOwnWeaponNeverStrikesItsOwnBody) {
    // Tagged as a target, and with the tag list emptied below, so the tags can't be what spares
    // the hero.
    hero.setTag("Enemy");
    hero.get<CapsuleCollider>()->radius = 1.2f;
    hero.get<CapsuleCollider>()->height = 2.6f;
    manager.hitProperts->hitDamageTags.clear();
    // An empty mask: no layer can set off a recoil, which would otherwise shut the window when the
    // grip touches a capsule.
    manager.hitProperts->hitRecoilLayer = 0;
    SceneObject& twin = e.createObject("Twin");
    twin.add<CapsuleCollider>(1.2f, 2.6f, Vec3{0, 0.9f, 0});
    // Kinematic, so the two overlapping capsules don't push the twin out of its place.
    twin.add<Rigidbody>().isKinematic = true;
    auto& twinHears = twin.add<test::Hears>();
    Sword s = sword("Sword", 25);
    equip(s);
    hero.sendMessage("SetInAttack", true);
    run(5);
    EXPECT_THAT(heroHears.damages, IsEmpty());
    // The twin covers both parts of the blade at the same time, so both hits land and their order
    // is not fixed.
    EXPECT_THAT(twinHears.heard, UnorderedElementsAre("TakeDamage 7", "TakeDamage 17"));
}

// --- recoil --------------------------------------------------------------------------------------

struct RecoilCase {
    const char* name;
    bool useRecoil, window;
    HitBarPoint point;
    float wallAhead;  // metres in front of the spine to the wall's near face
    int wallLayer;
    std::uint32_t recoilLayers;
    bool recoils;
};

// The four conditions are: recoil switched on, the window open, the bottom part reporting, and a
// wall on a layer of the mask within reach in front of the spine.
class Recoil : public Melee, public ::testing::WithParamInterface<RecoilCase> {};

TEST_P(Recoil, NeedsAllFourConditionsAndAlwaysSendsLevelZero) {
    const RecoilCase& c = GetParam();
    Sword s = sword("Sword", 25);
    equip(s);
    const Vec3 spine = skeleton.bone(HumanBone::Spine)->position();
    SceneObject& wall = e.createObject("Wall");
    wall.setLayer(c.wallLayer);
    // The wall is 0.2 m thick, so half of that is added to put its near face, not its middle, at
    // the distance the case asks for.
    wall.setPosition({0, spine.y, spine.z + c.wallAhead + 0.1f});
    wall.add<BoxCollider>(Vec3{3, 3, 0.2f});
    manager.hitProperts->useRecoil = c.useRecoil;
    manager.hitProperts->hitRecoilLayer = c.recoilLayers;
    // Set to something other than zero, so the "TriggerRecoil 0" expected below can't come from
    // the level in use.
    hero.sendMessage("SetRecoilLevel", Recoil_ID::hard);
    hero.sendMessage("SetInAttack", c.window);
    // Put in by hand so the list has something to lose: a recoil must empty it, and a refused one
    // must leave it alone.
    manager.hitTopColliders.push_back(wall.get<Collider>()->refAs<Collider>());
    // No step runs after the wall is made, so this message is the only report and the case's
    // values alone decide the outcome.
    hero.sendMessage("OnRecoilHit", HitInfo{c.point, {}, wall.get<Collider>()->refAs<Collider>()});
    if (c.recoils) {
        EXPECT_THAT(heroHears.of("TriggerRecoil"), ElementsAre("TriggerRecoil 0"));
        EXPECT_FALSE(manager.inAttack);
        EXPECT_THAT(manager.hitTopColliders, IsEmpty());
        EXPECT_TRUE(s.weapon->active);  // the attack state sets both again
    } else {
        EXPECT_THAT(heroHears.of("TriggerRecoil"), IsEmpty());
        EXPECT_EQ(manager.inAttack, c.window);
        EXPECT_EQ(manager.hitTopColliders.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Melee, Recoil,
    ::testing::Values(
        RecoilCase{"AllFour", true, true, HitBarPoint::Bottom, 0.5f, 0, 1, true},
        RecoilCase{"RecoilOff", false, true, HitBarPoint::Bottom, 0.5f, 0, 1, false},
        RecoilCase{"WindowShut", true, false, HitBarPoint::Bottom, 0.5f, 0, 1, false},
        RecoilCase{"TopPart", true, true, HitBarPoint::Top, 0.5f, 0, 1, false},
        RecoilCase{"CenterPart", true, true, HitBarPoint::Center, 0.5f, 0, 1, false},
        RecoilCase{"WallTooFar", true, true, HitBarPoint::Bottom, 1.2f, 0, 1, false},
        RecoilCase{"WallJustInReach", true, true, HitBarPoint::Bottom, 0.95f, 0, 1, true},
        RecoilCase{"OtherLayer", true, true, HitBarPoint::Bottom, 0.5f, 3, 1, false},
        RecoilCase{"LayerInMask", true, true, HitBarPoint::Bottom, 0.5f, 3, 1u << 3, true}),
    [](const auto& param) { return std::string(param.param.name); });

// Through the physics: the blade's grip pushed into a wall in front sends the recoil itself.
TEST_F(Melee, ABladeStruckIntoAWallInFrontRecoils) {
    Sword s = sword("Sword", 25);
    equip(s);
    SceneObject& wall = e.createObject("Wall");
    // Placed at the grip's own depth, so the bottom part overlaps the thin wall from the first
    // step and the physics has to send the report.
    wall.setPosition({0, 1, s.part("Bottom")->position().z});
    wall.add<BoxCollider>(Vec3{3, 3, 0.05f});
    hero.sendMessage("SetInAttack", true);
    run(2);
    // A fatal check that comes before the first entry is read, because indexing an empty list
    // would be undefined.
    ASSERT_FALSE(heroHears.of("TriggerRecoil").empty());
    EXPECT_EQ(heroHears.of("TriggerRecoil")[0], "TriggerRecoil 0");
    EXPECT_FALSE(manager.inAttack);
}

}  // namespace
}  // namespace aisle
