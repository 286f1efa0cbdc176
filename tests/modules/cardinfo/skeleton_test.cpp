// The CardInfo skeleton: every class with its members in their fixed order,
// the census of a new root, construction values, and the order in which a
// tree is released.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "modules/cardinfo/model/card_info.h"

namespace {

// Checks the shape of a default-constructed CardInfo tree by walking it with Visit and VisitRef.
// The walk recurses through each composite's Members() tuple and gathers counts, per-class member
// lists and faults into a Census. It expects every member in its own holder with a use count of 1,
// each object of exactly its holder's class, every flag at zero, and members packed one
// pointer-sized word apart after the common base. kClasses lists, for each composite class, its
// member classes and its 32-bit size, to compare against the census. Other tests pin default
// values, and use Logged objects that record their release in g_released to fix the order in which
// a tree frees its members. Demangle turns type_info names into readable class names through the
// Itanium ABI call, freeing the buffer with std::free and falling back to the raw name when
// demangling fails.
std::string Demangle(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 ? std::string(name.get()) : type.name();
}

// What a walk over a tree finds.
struct Census {
  // Every object visited, the starting object included.
  int objects = 0;
  // Every reference that had a holder; for a complete tree this is objects minus one, since the
  // starting object sits in no holder.
  int holders = 0;
  // One text per deviation found; an empty list means the tree passed.
  std::vector<std::string> faults;
  // Composite class -> the classes of its members, in order, and the number
  // of member words its size allows.
  std::map<std::string, std::vector<std::string>> members;
  std::map<std::string, size_t> memberWords;
};

template <typename T>
void Visit(T& object, Census& census);

template <typename T>
void VisitRef(Krnl::RefPtr<T>& ref, const std::string& where, Census& census) {
  // A use count of 0 means the reference has no holder at all, so the member is reported and not
  // followed.
  if (ref.UseCount() == 0) {
    census.faults.push_back(where + ": no holder");
    return;
  }
  ++census.holders;
  // A count above 1 means another holder shares the object, which no member of a new tree should.
  if (ref.UseCount() != 1) census.faults.push_back(where + ": count " + std::to_string(ref.UseCount()));
  // A holder without an object still counts as a holder but cannot be walked further.
  if (!ref.IsSet()) {
    census.faults.push_back(where + ": no object");
    return;
  }
  Visit(*ref, census);
}

template <typename T>
void Visit(T& object, Census& census) {
  ++census.objects;
  const std::string name = Demangle(typeid(T));
  // typeid on a reference gives the dynamic class because the base is polymorphic, so a derived
  // object in a base-class holder shows up here.
  if (typeid(object) != typeid(T)) census.faults.push_back(name + " holds " + Demangle(typeid(object)));
  if (object.flag != 0) census.faults.push_back(name + ": flag set");
  // Only composites provide Members(); leaf classes such as strings end the recursion here.
  if constexpr (requires { object.Members(); }) {
    std::vector<std::string> classes;
    size_t index = 0;
    const auto* base = reinterpret_cast<const char*>(&object);
    std::apply(
        [&](auto&... member) {
          auto one = [&](auto& ref) {
            using Held = std::remove_pointer_t<decltype(ref.Get())>;
            classes.push_back(Demangle(typeid(Held)));
            // Member i is word i after the common base: the order is the
            // declaration order and nothing sits between the members.
            const size_t offset = reinterpret_cast<const char*>(&ref) - base;
            // In the 32-bit layout, with an 8-byte base and 4-byte pointers, member 2 must sit at
            // byte 8 + 2 * 4 = 16.
            if (offset != sizeof(ecard::CkroIBaseType) + index * sizeof(void*)) {
              census.faults.push_back(name + ": member " + std::to_string(index) + " at byte " +
                                      std::to_string(offset));
            }
            ++index;
            // index has already moved on, so index - 1 names the member just checked.
            VisitRef(ref, name + "[" + std::to_string(index - 1) + "]", census);
          };
          (one(member), ...);
        },
        object.Members());
    census.members[name] = classes;
    // The number of words the object's size leaves after the base; if Members() skipped a member,
    // this exceeds the number of listed classes.
    census.memberWords[name] = (sizeof(T) - sizeof(ecard::CkroIBaseType)) / sizeof(void*);
  }
}

template <typename T>
Census Take(T& object) {
  Census census;
  Visit(object, census);
  return census;
}

// A reference takes exactly one word, which lets offsets and memberWords be counted in pointer
// sizes.
static_assert(sizeof(Krnl::RefPtr<nsiso::CkroCardInfoType>) == sizeof(void*));

// Bases of the derived classes.
static_assert(std::is_base_of_v<nsiso::CkroRequirementsType, nsiso::CkroFileRefReqType>);
static_assert(std::is_base_of_v<nsiso::CkroRequirementsType, nsiso::CkroBitReqType>);
static_assert(std::is_base_of_v<nsiso::CkroRequirementsType, nsiso::CkroExtendedLengthInfoType>);
static_assert(std::is_base_of_v<nsiso::CkroFileRefReqType, nsiso::CkroISO7816_4_CardServiceDataType>);
static_assert(std::is_base_of_v<nsiso::CkroFileRefReqType, nsiso::CkroISO7816_4_CardCapabilitiesType>);
static_assert(std::is_base_of_v<nsiso::CkroFileRefReqType, nsiso::CkroEFATRorINFOType>);
static_assert(std::is_base_of_v<ecard::CkroIBaseISO24727Type, ecard::CkroStringListType>);
// CkroIBaseISO24727Type cannot be built without arguments.
static_assert(!std::is_default_constructible_v<ecard::CkroIBaseISO24727Type>);
// Visit relies on this for its dynamic-class check.
static_assert(std::is_polymorphic_v<ecard::CkroIBaseType>);

// Every composite class: its size in the 32-bit layout (8 bytes of base, 4
// per member) and the classes its members hold, inherited ones first.
struct ClassRow {
  const char* name;
  // The member count follows from it as (size32 - 8) / 4; for example, 32 bytes gives 6 members.
  size_t size32;
  std::vector<std::string> members;
};

const char* const kString = "ecard::CkroStringType";
const char* const kHex = "ecard::CkroHexBinaryType";
const char* const kBasic = "nsiso::CkroBasicRequirementsType";
const char* const kBitReq = "nsiso::CkroBitReqType";
const char* const kByteMask = "nsiso::CkroByteMaskType";
const char* const kPath = "nsiso::CkroPathType";
const char* const kInt = "ecard::CkroIntType";
// A std::string rather than a const char*, so rows can append class-name suffixes with +.
const std::string kCaps = "nsiso::CkroISO7816_4_CardCapabilitiesType_";

// Within a row, order is the declaration order Visit checks. The order of rows does not matter,
// since each is looked up by name.
const std::vector<ClassRow> kClasses = {
    {"nsiso::CkroCardInfoType", 32,
     {"nsiso::CkroCardTypeType", "nsiso::CkroCardIdentificationType",
      "nsiso::CkroCardCapabilitiesType", "nsiso::CkroApplicationCapabilitiesType",
      "ds::CkroSignatureListType", kString}},
    {"nsiso::CkroCardTypeType", 44,
     {"nsiso::CkroCardTypeType_ProfilingInfoType", kString, kString,
      "dss::CkroInternationalStringListType", "nsiso::CkroCardTypeType_VersionType", kString,
      kString, kString, kString}},
    {"nsiso::CkroCardIdentificationType", 24,
     {"nsiso::CkroATRListType", "nsiso::CkroATSType",
      "nsiso::CkroCardIdentificationType_CharacteristicFeatureListType", kString}},
    {"nsiso::CkroCardCapabilitiesType", 28,
     {"nsiso::CkroCardCapabilitiesType_InterfaceListType", "nsiso::CkroFileRefReqType",
      "nsiso::CkroEFATRorINFOType", "dss::CkroAnyType", kString}},
    {"nsiso::CkroApplicationCapabilitiesType", 24,
     {kHex, "nsiso::CkroCardApplicationListType", "dss::CkroAnyType", kString}},
    {"nsiso::CkroCardTypeType_ProfilingInfoType", 16, {kString, "nsiso::CkroProfilingType"}},
    {"nsiso::CkroCardTypeType_VersionType", 20, {kString, kString, kString}},
    {"nsiso::CkroATSType", 32,
     {kByteMask, kByteMask, "nsiso::CkroATSInterfaceBytesType",
      "nsiso::CkroATSType_HistoricalBytesType", kByteMask, kByteMask}},
    {"nsiso::CkroFileRefReqType", 16, {kBasic, kPath}},
    {"nsiso::CkroEFATRorINFOType", 36,
     {kBasic, kPath, "nsiso::CkroISO7816_4_CardServiceDataType", "nsiso::CkroFileRefReqType",
      "nsiso::CkroISO7816_4_CardCapabilitiesType", "nsiso::CkroFileRefReqType",
      "nsiso::CkroExtendedLengthInfoType"}},
    {"dss::CkroAnyType", 12, {"ecard::CkroStringListType"}},
    {"ecard::CkroHexBinaryType", 12, {"ecard::CkroBinaryType"}},
    {"nsiso::CkroByteMaskType", 16, {kHex, kHex}},
    {"nsiso::CkroATSInterfaceBytesType", 20, {kByteMask, kByteMask, kByteMask}},
    {"nsiso::CkroATSType_HistoricalBytesType", 12,
     {"nsiso::CkroATSType_HistoricalBytes_sequenceListType"}},
    {"nsiso::CkroRequirementsType", 12, {kBasic}},
    {"nsiso::CkroPathType", 32,
     {kHex, kHex, kHex, "nsiso::CkroPathType_TagRefType", "nsiso::CkroPathType_AppFileRefType",
      "nsiso::CkroPathType_AppTagRefType"}},
    {"nsiso::CkroISO7816_4_CardServiceDataType", 32,
     {kBasic, kPath, "nsiso::CkroISO7816_4_CardServiceDataType_Application_selectionType",
      "nsiso::CkroISO7816_4_CardServiceDataType_BER_TLV_data_objects_availableType",
      "nsiso::CkroISO7816_4_CardServiceDataType_EF_x002ex_access_servicesType",
      "nsiso::CkroISO7816_4_CardServiceDataType_RootType"}},
    {"nsiso::CkroISO7816_4_CardCapabilitiesType", 28,
     {kBasic, kPath, kCaps + "FirstSoftwareFunctionTableType",
      kCaps + "SecondSoftwareFunctionTableType", kCaps + "ThirdSoftwareFunctionTableType"}},
    {"nsiso::CkroExtendedLengthInfoType", 20,
     {kBasic, "nsiso::CkroLengthInfoType", "nsiso::CkroCommandSpecificLengthInfoListType"}},
    {"nsiso::CkroPathType_TagRefType", 16, {kHex, kHex}},
    {"nsiso::CkroPathType_AppFileRefType", 16, {kHex, kHex}},
    {"nsiso::CkroPathType_AppTagRefType", 20, {kHex, kString, kHex}},
    {"nsiso::CkroISO7816_4_CardServiceDataType_Application_selectionType", 16, {kBitReq, kBitReq}},
    {"nsiso::CkroISO7816_4_CardServiceDataType_BER_TLV_data_objects_availableType", 16,
     {kBitReq, kBitReq}},
    {"nsiso::CkroISO7816_4_CardServiceDataType_EF_x002ex_access_servicesType", 20,
     {kBasic, kBasic, kBasic}},
    {"nsiso::CkroISO7816_4_CardServiceDataType_RootType", 16, {kBasic, kBasic}},
    {"nsiso::CkroISO7816_4_CardCapabilitiesType_FirstSoftwareFunctionTableType", 24,
     {kCaps + "FirstSoftwareFunctionTable_DF_selectionType", kBitReq, kBitReq, kBitReq}},
    {"nsiso::CkroISO7816_4_CardCapabilitiesType_SecondSoftwareFunctionTableType", 24,
     {kBitReq, kCaps + "SecondSoftwareFunctionTable_Behaviour_of_write_functionsType",
      kCaps + "SecondSoftwareFunctionTable_Data_unit_size_in_quartetsType", kBitReq}},
    {"nsiso::CkroISO7816_4_CardCapabilitiesType_ThirdSoftwareFunctionTableType", 20,
     {kBitReq, kBitReq, kCaps + "ThirdSoftwareFunctionTable_Logical_Channel_supportType"}},
    {"nsiso::CkroLengthInfoType", 16, {kInt, kInt}},
    {"nsiso::CkroBitReqType", 16, {kBasic, "ecard::CkroBooleanType"}},
    {"nsiso::CkroISO7816_4_CardCapabilitiesType_FirstSoftwareFunctionTable_DF_selectionType", 28,
     {kBitReq, kBitReq, kBitReq, kBitReq, kBitReq}},
    {"nsiso::CkroISO7816_4_CardCapabilitiesType_SecondSoftwareFunctionTable_Behaviour_of_write_functionsType",
     16, {kBasic, "nsiso::CkroWriteBehaviourType"}},
    {"nsiso::CkroISO7816_4_CardCapabilitiesType_SecondSoftwareFunctionTable_Data_unit_size_in_quartetsType",
     16, {kBasic, kInt}},
    {"nsiso::CkroISO7816_4_CardCapabilitiesType_ThirdSoftwareFunctionTable_Logical_Channel_supportType",
     20,
     {kBitReq, kBitReq,
      kCaps + "ThirdSoftwareFunctionTable_Logical_Channel_support_Number_of_Logical_ChannelsType"}},
    {"nsiso::CkroISO7816_4_CardCapabilitiesType_ThirdSoftwareFunctionTable_Logical_Channel_support_Number_of_Logical_ChannelsType",
     16, {kBasic, kInt}},
};

// A default root builds its whole tree at once; every object but the root sits in a holder of its
// own.
TEST(CardInfoSkeletonTest, NewRootBuildsAll306ObjectsEachWithItsOwnHolder) {
  nsiso::CkroCardInfoType root;
  const Census census = Take(root);
  EXPECT_EQ(census.objects, 306);
  EXPECT_EQ(census.holders, 305);
  EXPECT_TRUE(census.faults.empty()) << ::testing::PrintToString(census.faults);

  // On a new tree the identifier exists and is empty, and the call returns the address of the
  // stored string itself.
  const std::string* identifier = nsiso::CardTypeIdentifier(&root);
  ASSERT_NE(identifier, nullptr) << "present";
  EXPECT_TRUE(identifier->empty());
  EXPECT_EQ(identifier, &root.cardType->objectIdentifier->value);
}

TEST(CardInfoSkeletonTest, EveryCompositeClassHoldsItsMembersInOrder) {
  nsiso::CkroCardInfoType root;
  Census census = Take(root);
  // The one composite that occurs only as a base.
  nsiso::CkroRequirementsType requirements;
  // merge keeps keys already present, so the requirements walk only adds the entry for its own
  // class.
  census.members.merge(Take(requirements).members);
  census.memberWords.merge(Take(requirements).memberWords);
  // 37 rows and 37 names found means no class in the tree is missing from the table and the table
  // lists no extra one.
  EXPECT_EQ(kClasses.size(), 37u);
  EXPECT_EQ(census.members.size(), kClasses.size());
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.name);
    const auto found = census.members.find(row.name);
    ASSERT_NE(found, census.members.end());
    EXPECT_EQ(found->second, row.members);
    // Checks the row against itself first; for example, 44 bytes for the card type gives (44 - 8)
    // / 4 = 9 members.
    ASSERT_EQ((row.size32 - 8) / 4, row.members.size()) << "the row's size and members agree";
    EXPECT_EQ(census.memberWords.at(row.name), row.members.size()) << "no member left out";
  }
}

TEST(CardInfoSkeletonTest, SubtreeCensus) {
  nsiso::CkroCardInfoType root;
  struct Case {
    const char* name;
    int objects;
    Census census;
  };
  // Subtrees of one root. With the root itself they add up to the 306 objects counted above: 1 +
  // 15 + 43 + 238 + 7 + 1 + 1. EF.ATR/INFO is counted again inside card capabilities.
  const Case cases[] = {
      {"card type", 15, Take(*root.cardType)},
      {"card identification", 43, Take(*root.cardIdentification)},
      {"card capabilities", 238, Take(*root.cardCapabilities)},
      {"EF.ATR/INFO", 208, Take(*root.cardCapabilities->efAtrOrInfo)},
      {"application capabilities", 7, Take(*root.applicationCapabilities)},
      {"signature list", 1, Take(*root.signature)},
      {"id", 1, Take(*root.id)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.census.objects, c.objects) << c.name;
    // Each subtree's top object is visited directly rather than through its holder, so holders are
    // one fewer than objects.
    EXPECT_EQ(c.census.holders, c.objects - 1) << c.name;
  }
}

TEST(CardInfoSkeletonTest, ConstructionValues) {
  // Integers start at -1; the other numeric values start at 0.
  EXPECT_EQ(ecard::CkroIntType().value, -1);
  EXPECT_FALSE(ecard::CkroBooleanType().value);
  EXPECT_EQ(nsiso::CkroProfilingType().value, 0);
  EXPECT_EQ(nsiso::CkroBasicRequirementsType().value, 0);
  EXPECT_EQ(nsiso::CkroWriteBehaviourType().value, 0);
  EXPECT_TRUE(ecard::CkroStringType().value.empty());
  EXPECT_TRUE(ecard::CkroBinaryType().value.empty());
  EXPECT_TRUE(ecard::CkroStringListType().elements.empty());
  EXPECT_EQ(ecard::CkroBinaryType().flag, 0);

  // Default values also hold deep inside nested members, down to the length info under extended
  // length info.
  nsiso::CkroEFATRorINFOType ef;
  EXPECT_EQ(ef.requirement->value, 0);
  EXPECT_EQ(ef.extendedLengthInfo->lengthInfo->maxCommandLength->value, -1);
  // Even this deep holder is set, so construction fills members at every level.
  EXPECT_FALSE(ef.cardServiceData->root->withMasterFile.Get() == nullptr);
}

// A host object that logs its release.
std::vector<std::string>* g_released = nullptr;

// Derives from the class it stands in for, so it fits that class's holder, and pushes its tag into
// g_released on destruction; g_released must point to a live vector whenever one is destroyed.
template <typename Base>
class Logged : public Base {
 public:
  explicit Logged(std::string tag) : tag_(std::move(tag)) {}
  ~Logged() override { g_released->push_back(tag_); }

 private:
  std::string tag_;
};

// Wraps a new Logged object in a holder of the base class; the default base suits list elements.
template <typename Base = ecard::CkroIBaseType>
Krnl::RefPtr<Base> LoggedObject(const std::string& tag) {
  return Krnl::RefPtr<Base>::Adopt(new Logged<Base>(tag));
}

TEST(CardInfoSkeletonTest, ReleasesMembersFromTheLastDownAndListElementsFirstToLast) {
  std::vector<std::string> released;
  g_released = &released;
  {
    auto root = ecard::NewMember<nsiso::CkroCardInfoType>();
    root->cardType->cardTypeName->elements.push_back(LoggedObject("card type name"));
    // Two ATR elements in one list show the order within a list: atr 1 is released before atr 2.
    root->cardIdentification->atr->elements.push_back(LoggedObject("atr 1"));
    root->cardIdentification->atr->elements.push_back(LoggedObject("atr 2"));
    root->cardIdentification->characteristicFeature->elements.push_back(LoggedObject("feature"));
    root->applicationCapabilities->cardApplications->elements.push_back(LoggedObject("application"));
    root->signature->elements.push_back(LoggedObject("signature"));
    // Objects the decoder put in place of members: the class's own members
    // go before those it inherits.
    auto& ef = *root->cardCapabilities->efAtrOrInfo;
    // Holders of the declared classes now carry Logged objects, so leaving the scope logs when
    // each of these members goes.
    ef.path = LoggedObject<nsiso::CkroPathType>("inherited path");
    ef.statusIndicator = LoggedObject<nsiso::CkroFileRefReqType>("status indicator");
    ef.extendedLengthInfo->commandSpecificLengthInfo->elements.push_back(LoggedObject("length info"));
  }
  g_released = nullptr;
  // Root members 28 down to 8: id, signature, application capabilities,
  // card capabilities (EF.ATR/INFO: its own members 32 down to 16, then the
  // inherited ones), card identification (features at 16, ATRs at 8), card type.
  const std::vector<std::string> expected = {
      "signature",      "application", "length info", "status indicator",
      "inherited path", "feature",     "atr 1",       "atr 2",
      "card type name"};
  // Members without a Logged object are released silently, so only the marked ones appear here, in
  // release order.
  EXPECT_EQ(released, expected);
}

TEST(CardInfoSkeletonTest, AMemberTheHostHoldsOutlivesItsRoot) {
  std::vector<std::string> released;
  g_released = &released;
  Krnl::RefPtr<nsiso::CkroCardTypeType> cardType;
  {
    auto root = ecard::NewMember<nsiso::CkroCardInfoType>();
    root->cardType->objectIdentifier->value = "urn:card";
    root->cardType->cardTypeName->elements.push_back(LoggedObject("name"));
    root->signature->elements.push_back(LoggedObject("signature"));
    // The copy adds a second reference to the card type subtree.
    cardType = root->cardType;
    EXPECT_EQ(cardType.UseCount(), 2);
  }
  // Only the signature went with the root; the card type subtree, name included, stays alive
  // through cardType.
  EXPECT_EQ(released, std::vector<std::string>{"signature"});
  ASSERT_TRUE(cardType.IsSet());
  EXPECT_EQ(cardType.UseCount(), 1);
  EXPECT_EQ(cardType->objectIdentifier->value, "urn:card");
  // Still the full 15-object card type subtree, with no faults needed to reach that count.
  EXPECT_EQ(Take(*cardType).objects, 15);
  cardType.Release();
  // Dropping the last reference releases the subtree and, with it, the logged name.
  EXPECT_EQ(released, (std::vector<std::string>{"signature", "name"}));
  g_released = nullptr;
}

TEST(CardInfoSkeletonTest, IdentifierOfIncompleteTrees) {
  // Every link from root to string is checked: a null root, a released card type, or an identifier
  // holder without an object each gives nullptr.
  EXPECT_EQ(nsiso::CardTypeIdentifier(nullptr), nullptr);
  nsiso::CkroCardInfoType noCardType;
  noCardType.cardType.Release();
  EXPECT_EQ(nsiso::CardTypeIdentifier(&noCardType), nullptr);
  nsiso::CkroCardInfoType emptyHolder;
  emptyHolder.cardType->objectIdentifier = Krnl::RefPtr<ecard::CkroStringType>::Adopt(nullptr);
  EXPECT_EQ(nsiso::CardTypeIdentifier(&emptyHolder), nullptr);
}

}  // namespace
