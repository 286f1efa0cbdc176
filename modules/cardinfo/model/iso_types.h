// CardInfo object model: the ISO/IEC 24727-3 classes, leaves first, each
// class's members in their fixed order (the decoder relies on it).
//
// Members() lists a composite's members, those of its base first, in
// declaration order; tests walk the skeleton through it.
#pragma once

#include "modules/cardinfo/model/ecard_types.h"

// A member holding a freshly built object of class T.
#define KRO_MEMBER(T, name) ::ecard::Ref<T> name = ::ecard::NewMember<T>()

namespace nsiso {

using ecard::CkroBooleanType;
using ecard::CkroHexBinaryType;
using ecard::CkroIBaseType;
using ecard::CkroIntType;
using ecard::CkroStringType;

// 32-bit values whose meaning is the decoder's.
class CkroProfilingType : public CkroIBaseType {
 public:
  // Starts at 0 after construction, unlike CkroIntType, whose value starts at -1; the two classes
  // below start the same way.
  int32_t value = 0;
};
// Built as the requirement of every CkroRequirementsType, and as a plain member of the
// access-service, root and function-table classes.
class CkroBasicRequirementsType : public CkroIBaseType {
 public:
  int32_t value = 0;
};
// Used only as the behaviour member of the write-functions class, where it follows a requirement.
class CkroWriteBehaviourType : public CkroIBaseType {
 public:
  int32_t value = 0;
};

// Lists.
class CkroATRListType : public ecard::TkroListType<CkroIBaseType> {};
// Each list starts with no elements, only the decoder adds them, and the list's destructor
// releases whatever it holds; this one sits inside the historical-bytes object.
class CkroATSType_HistoricalBytes_sequenceListType : public ecard::TkroListType<CkroIBaseType> {};
class CkroCardIdentificationType_CharacteristicFeatureListType
    : public ecard::TkroListType<CkroIBaseType> {};
class CkroCommandSpecificLengthInfoListType : public ecard::TkroListType<CkroIBaseType> {};
class CkroCardCapabilitiesType_InterfaceListType : public ecard::TkroListType<CkroIBaseType> {};
class CkroCardApplicationListType : public ecard::TkroListType<CkroIBaseType> {};

// Requirements and their derived classes.
class CkroRequirementsType : public CkroIBaseType {
 public:
  // Built before any member of a derived class, so each derived Members() starts with it.
  KRO_MEMBER(CkroBasicRequirementsType, requirement);
  auto Members() { return std::tie(requirement); }
};

// A new CkroBitReqType builds three objects: itself, its requirement and its boolean value; the
// function tables below hold many of them.
class CkroBitReqType : public CkroRequirementsType {
 public:
  KRO_MEMBER(CkroBooleanType, value);
  // Members() is not virtual: called through a CkroRequirementsType reference to a CkroBitReqType,
  // it yields only the requirement.
  auto Members() { return std::tuple_cat(CkroRequirementsType::Members(), std::tie(value)); }
};

// Both lengths are CkroIntType objects, so each reads -1 until the decoder sets it.
class CkroLengthInfoType : public CkroIBaseType {
 public:
  KRO_MEMBER(CkroIntType, maxCommandLength);
  KRO_MEMBER(CkroIntType, maxResponseLength);
  auto Members() { return std::tie(maxCommandLength, maxResponseLength); }
};

class CkroExtendedLengthInfoType : public CkroRequirementsType {
 public:
  KRO_MEMBER(CkroLengthInfoType, lengthInfo);
  KRO_MEMBER(CkroCommandSpecificLengthInfoListType, commandSpecificLengthInfo);
  // Three entries: the inherited requirement, then lengthInfo, then the list; a new object builds
  // six objects in all.
  auto Members() {
    return std::tuple_cat(CkroRequirementsType::Members(),
                          std::tie(lengthInfo, commandSpecificLengthInfo));
  }
};

// Paths.
class CkroPathType_TagRefType : public CkroIBaseType {
 public:
  // Each member is a CkroHexBinaryType with its own CkroBinaryType, so a new instance builds five
  // objects.
  KRO_MEMBER(CkroHexBinaryType, tag);
  KRO_MEMBER(CkroHexBinaryType, fileId);
  auto Members() { return std::tie(tag, fileId); }
};

class CkroPathType_AppFileRefType : public CkroIBaseType {
 public:
  // Same shape as the tag reference: five objects per new instance.
  KRO_MEMBER(CkroHexBinaryType, applicationId);
  KRO_MEMBER(CkroHexBinaryType, fileId);
  auto Members() { return std::tie(applicationId, fileId); }
};

class CkroPathType_AppTagRefType : public CkroIBaseType {
 public:
  // The plain string sits between the two hex members, so a new instance builds six objects.
  KRO_MEMBER(CkroHexBinaryType, applicationId);
  KRO_MEMBER(CkroStringType, name);
  KRO_MEMBER(CkroHexBinaryType, tag);
  auto Members() { return std::tie(applicationId, name, tag); }
};

// A new CkroPathType builds 23 objects: itself, three hex members of two objects each, then the
// three reference classes of five, five and six.
class CkroPathType : public CkroIBaseType {
 public:
  KRO_MEMBER(CkroHexBinaryType, fileId);
  KRO_MEMBER(CkroHexBinaryType, path);
  KRO_MEMBER(CkroHexBinaryType, shortFileId);
  KRO_MEMBER(CkroPathType_TagRefType, tagRef);
  KRO_MEMBER(CkroPathType_AppFileRefType, appFileRef);
  KRO_MEMBER(CkroPathType_AppTagRefType, appTagRef);
  auto Members() { return std::tie(fileId, path, shortFileId, tagRef, appFileRef, appTagRef); }
};

// Adds the 23-object path to the inherited requirement, so each new CkroFileRefReqType builds 25
// objects.
class CkroFileRefReqType : public CkroRequirementsType {
 public:
  KRO_MEMBER(CkroPathType, path);
  // Yields requirement, then path; the file-reference classes below place their own members after
  // these two.
  auto Members() { return std::tuple_cat(CkroRequirementsType::Members(), std::tie(path)); }
};

// Card service data.
class CkroISO7816_4_CardServiceDataType_Application_selectionType : public CkroIBaseType {
 public:
  // Both members are CkroBitReqType, so a new selection object builds seven objects.
  KRO_MEMBER(CkroBitReqType, byFullDfName);
  KRO_MEMBER(CkroBitReqType, byPartialDfName);
  auto Members() { return std::tie(byFullDfName, byPartialDfName); }
};

class CkroISO7816_4_CardServiceDataType_BER_TLV_data_objects_availableType
    : public CkroIBaseType {
 public:
  KRO_MEMBER(CkroBitReqType, inEfDir);
  KRO_MEMBER(CkroBitReqType, inEfAtrOrInfo);
  auto Members() { return std::tie(inEfDir, inEfAtrOrInfo); }
};

class CkroISO7816_4_CardServiceDataType_EF_x002ex_access_servicesType : public CkroIBaseType {
 public:
  // Three requirement values, each starting at 0; four objects with this one.
  KRO_MEMBER(CkroBasicRequirementsType, readBinary);
  KRO_MEMBER(CkroBasicRequirementsType, readRecord);
  KRO_MEMBER(CkroBasicRequirementsType, getData);
  auto Members() { return std::tie(readBinary, readRecord, getData); }
};

class CkroISO7816_4_CardServiceDataType_RootType : public CkroIBaseType {
 public:
  KRO_MEMBER(CkroBasicRequirementsType, withMasterFile);
  KRO_MEMBER(CkroBasicRequirementsType, withoutMasterFile);
  auto Members() { return std::tie(withMasterFile, withoutMasterFile); }
};

// Inherits requirement and path ahead of its own four members, so one new object builds 46
// objects.
class CkroISO7816_4_CardServiceDataType : public CkroFileRefReqType {
 public:
  KRO_MEMBER(CkroISO7816_4_CardServiceDataType_Application_selectionType, applicationSelection);
  KRO_MEMBER(CkroISO7816_4_CardServiceDataType_BER_TLV_data_objects_availableType,
             berTlvDataObjectsAvailable);
  KRO_MEMBER(CkroISO7816_4_CardServiceDataType_EF_x002ex_access_servicesType, efAccessServices);
  KRO_MEMBER(CkroISO7816_4_CardServiceDataType_RootType, root);
  // Six entries: requirement, path, then the four members in declaration order.
  auto Members() {
    return std::tuple_cat(
        CkroFileRefReqType::Members(),
        std::tie(applicationSelection, berTlvDataObjectsAvailable, efAccessServices, root));
  }
};

// Card capabilities: the three software function tables.
class CkroISO7816_4_CardCapabilitiesType_FirstSoftwareFunctionTable_DF_selectionType
    : public CkroIBaseType {
 public:
  // Five CkroBitReqType members; with this object, sixteen objects are built.
  KRO_MEMBER(CkroBitReqType, byFullDfName);
  KRO_MEMBER(CkroBitReqType, byPartialDfName);
  KRO_MEMBER(CkroBitReqType, byPath);
  KRO_MEMBER(CkroBitReqType, byFileId);
  KRO_MEMBER(CkroBitReqType, implicit);
  auto Members() { return std::tie(byFullDfName, byPartialDfName, byPath, byFileId, implicit); }
};

// A new table builds 26 objects, the 16-object DF selection first; if a later member throws
// std::bad_alloc, dfSelection is released before the exception leaves.
class CkroISO7816_4_CardCapabilitiesType_FirstSoftwareFunctionTableType : public CkroIBaseType {
 public:
  KRO_MEMBER(CkroISO7816_4_CardCapabilitiesType_FirstSoftwareFunctionTable_DF_selectionType,
             dfSelection);
  KRO_MEMBER(CkroBitReqType, shortFileId);
  KRO_MEMBER(CkroBitReqType, recordNumber);
  KRO_MEMBER(CkroBitReqType, recordId);
  auto Members() { return std::tie(dfSelection, shortFileId, recordNumber, recordId); }
};

class CkroISO7816_4_CardCapabilitiesType_SecondSoftwareFunctionTable_Behaviour_of_write_functionsType
    : public CkroIBaseType {
 public:
  KRO_MEMBER(CkroBasicRequirementsType, requirement);
  KRO_MEMBER(CkroWriteBehaviourType, behaviour);
  auto Members() { return std::tie(requirement, behaviour); }
};

class CkroISO7816_4_CardCapabilitiesType_SecondSoftwareFunctionTable_Data_unit_size_in_quartetsType
    : public CkroIBaseType {
 public:
  // quartets is a CkroIntType starting at -1, while requirement starts at 0.
  KRO_MEMBER(CkroBasicRequirementsType, requirement);
  KRO_MEMBER(CkroIntType, quartets);
  auto Members() { return std::tie(requirement, quartets); }
};

class CkroISO7816_4_CardCapabilitiesType_SecondSoftwareFunctionTableType : public CkroIBaseType {
 public:
  // Members are released in reverse declaration order, so tagFirstByteFf goes first and
  // berTlvFiles last.
  KRO_MEMBER(CkroBitReqType, berTlvFiles);
  KRO_MEMBER(
      CkroISO7816_4_CardCapabilitiesType_SecondSoftwareFunctionTable_Behaviour_of_write_functionsType,
      writeBehaviour);
  KRO_MEMBER(
      CkroISO7816_4_CardCapabilitiesType_SecondSoftwareFunctionTable_Data_unit_size_in_quartetsType,
      dataUnitSize);
  KRO_MEMBER(CkroBitReqType, tagFirstByteFf);
  auto Members() { return std::tie(berTlvFiles, writeBehaviour, dataUnitSize, tagFirstByteFf); }
};

class CkroISO7816_4_CardCapabilitiesType_ThirdSoftwareFunctionTable_Logical_Channel_support_Number_of_Logical_ChannelsType
    : public CkroIBaseType {
 public:
  // count starts at -1 as a CkroIntType; three objects with this one.
  KRO_MEMBER(CkroBasicRequirementsType, requirement);
  KRO_MEMBER(CkroIntType, count);
  auto Members() { return std::tie(requirement, count); }
};

class CkroISO7816_4_CardCapabilitiesType_ThirdSoftwareFunctionTable_Logical_Channel_supportType
    : public CkroIBaseType {
 public:
  // The two bit requirements and the three-object channel count make ten objects with this one.
  KRO_MEMBER(CkroBitReqType, assignedByCard);
  KRO_MEMBER(CkroBitReqType, assignedByInterfaceDevice);
  KRO_MEMBER(
      CkroISO7816_4_CardCapabilitiesType_ThirdSoftwareFunctionTable_Logical_Channel_support_Number_of_Logical_ChannelsType,
      numberOfChannels);
  auto Members() { return std::tie(assignedByCard, assignedByInterfaceDevice, numberOfChannels); }
};

class CkroISO7816_4_CardCapabilitiesType_ThirdSoftwareFunctionTableType : public CkroIBaseType {
 public:
  // logicalChannels is built last; a failure inside its ten objects releases the two bit
  // requirements built before it.
  KRO_MEMBER(CkroBitReqType, commandChaining);
  KRO_MEMBER(CkroBitReqType, extendedLength);
  KRO_MEMBER(
      CkroISO7816_4_CardCapabilitiesType_ThirdSoftwareFunctionTable_Logical_Channel_supportType,
      logicalChannels);
  auto Members() { return std::tie(commandChaining, extendedLength, logicalChannels); }
};

// One new object builds 81: itself, the inherited requirement and 23-object path, and tables of
// 26, 13 and 17 objects.
class CkroISO7816_4_CardCapabilitiesType : public CkroFileRefReqType {
 public:
  KRO_MEMBER(CkroISO7816_4_CardCapabilitiesType_FirstSoftwareFunctionTableType, first);
  KRO_MEMBER(CkroISO7816_4_CardCapabilitiesType_SecondSoftwareFunctionTableType, second);
  KRO_MEMBER(CkroISO7816_4_CardCapabilitiesType_ThirdSoftwareFunctionTableType, third);
  // Five entries: requirement, path, first, second, third.
  auto Members() {
    return std::tuple_cat(CkroFileRefReqType::Members(), std::tie(first, second, third));
  }
};

// Holds two more file-reference requirements, the service-data and capability objects derived from
// it, and a six-object extended-length part, so a new instance builds 208 objects.
class CkroEFATRorINFOType : public CkroFileRefReqType {
 public:
  KRO_MEMBER(CkroISO7816_4_CardServiceDataType, cardServiceData);
  KRO_MEMBER(CkroFileRefReqType, preIssuingData);
  KRO_MEMBER(CkroISO7816_4_CardCapabilitiesType, cardCapabilities);
  KRO_MEMBER(CkroFileRefReqType, statusIndicator);
  KRO_MEMBER(CkroExtendedLengthInfoType, extendedLengthInfo);
  // Seven entries: the inherited requirement and path, then the five members in declaration order.
  auto Members() {
    return std::tuple_cat(CkroFileRefReqType::Members(),
                          std::tie(cardServiceData, preIssuingData, cardCapabilities,
                                   statusIndicator, extendedLengthInfo));
  }
};

// Answer to select.
class CkroByteMaskType : public CkroIBaseType {
 public:
  // value and mask are separate hex objects, each with its own byte vector; five objects with this
  // one.
  KRO_MEMBER(CkroHexBinaryType, value);
  KRO_MEMBER(CkroHexBinaryType, mask);
  auto Members() { return std::tie(value, mask); }
};

class CkroATSInterfaceBytesType : public CkroIBaseType {
 public:
  // Three five-object byte masks; 16 objects with this one.
  KRO_MEMBER(CkroByteMaskType, ta);
  KRO_MEMBER(CkroByteMaskType, tb);
  KRO_MEMBER(CkroByteMaskType, tc);
  auto Members() { return std::tie(ta, tb, tc); }
};

class CkroATSType_HistoricalBytesType : public CkroIBaseType {
 public:
  // The only member, so Members() gives a one-element tuple.
  KRO_MEMBER(CkroATSType_HistoricalBytes_sequenceListType, sequence);
  auto Members() { return std::tie(sequence); }
};

// A new answer-to-select object builds 39 objects: four byte masks of five, the 16-object
// interface bytes and the two-object historical bytes.
class CkroATSType : public CkroIBaseType {
 public:
  KRO_MEMBER(CkroByteMaskType, tl);
  KRO_MEMBER(CkroByteMaskType, t0);
  KRO_MEMBER(CkroATSInterfaceBytesType, interfaceBytes);
  KRO_MEMBER(CkroATSType_HistoricalBytesType, historicalBytes);
  KRO_MEMBER(CkroByteMaskType, crc1);
  KRO_MEMBER(CkroByteMaskType, crc2);
  auto Members() { return std::tie(tl, t0, interfaceBytes, historicalBytes, crc1, crc2); }
};

// Card type.
class CkroCardTypeType_ProfilingInfoType : public CkroIBaseType {
 public:
  // profileUri is text, while profiling is a 32-bit value starting at 0.
  KRO_MEMBER(CkroStringType, profileUri);
  KRO_MEMBER(CkroProfilingType, profiling);
  auto Members() { return std::tie(profileUri, profiling); }
};

class CkroCardTypeType_VersionType : public CkroIBaseType {
 public:
  // All three version parts are held as strings, not numbers.
  KRO_MEMBER(CkroStringType, majorVersion);
  KRO_MEMBER(CkroStringType, minorVersion);
  KRO_MEMBER(CkroStringType, subminorVersion);
  auto Members() { return std::tie(majorVersion, minorVersion, subminorVersion); }
};

class CkroCardTypeType : public CkroIBaseType {
 public:
  KRO_MEMBER(CkroCardTypeType_ProfilingInfoType, profilingInfo);
  // CardTypeIdentifier reads this member by name, so it must stay a CkroStringType holder; it is
  // entry 1 of Members(), after profilingInfo.
  KRO_MEMBER(CkroStringType, objectIdentifier);  // the card-type identifier
  KRO_MEMBER(CkroStringType, issuer);
  // A list type from the dss namespace, empty until the decoder adds elements.
  KRO_MEMBER(dss::CkroInternationalStringListType, cardTypeName);
  KRO_MEMBER(CkroCardTypeType_VersionType, version);
  KRO_MEMBER(CkroStringType, status);
  KRO_MEMBER(CkroStringType, date);
  KRO_MEMBER(CkroStringType, other);
  KRO_MEMBER(CkroStringType, id);
  auto Members() {
    return std::tie(profilingInfo, objectIdentifier, issuer, cardTypeName, version, status, date,
                    other, id);
  }
};

// The top-level parts.
class CkroCardIdentificationType : public CkroIBaseType {
 public:
  // The ATR list starts empty, while ats builds a 39-object subtree.
  KRO_MEMBER(CkroATRListType, atr);
  KRO_MEMBER(CkroATSType, ats);
  KRO_MEMBER(CkroCardIdentificationType_CharacteristicFeatureListType, characteristicFeature);
  KRO_MEMBER(CkroStringType, id);
  auto Members() { return std::tie(atr, ats, characteristicFeature, id); }
};

class CkroCardCapabilitiesType : public CkroIBaseType {
 public:
  // interfaces starts empty; masterFile is a 25-object file-reference requirement.
  KRO_MEMBER(CkroCardCapabilitiesType_InterfaceListType, interfaces);
  KRO_MEMBER(CkroFileRefReqType, masterFile);
  KRO_MEMBER(CkroEFATRorINFOType, efAtrOrInfo);
  // A dss::CkroAnyType builds its own empty string list, so two objects.
  KRO_MEMBER(dss::CkroAnyType, other);
  KRO_MEMBER(CkroStringType, id);
  auto Members() { return std::tie(interfaces, masterFile, efAtrOrInfo, other, id); }
};

class CkroApplicationCapabilitiesType : public CkroIBaseType {
 public:
  // implicitApplication builds two objects; the application list starts empty.
  KRO_MEMBER(CkroHexBinaryType, implicitApplication);
  KRO_MEMBER(CkroCardApplicationListType, cardApplications);
  KRO_MEMBER(dss::CkroAnyType, other);
  KRO_MEMBER(CkroStringType, id);
  auto Members() { return std::tie(implicitApplication, cardApplications, other, id); }
};

// The root: a new CardInfo builds the whole skeleton below it.
class CkroCardInfoType : public CkroIBaseType {
 public:
  // cardType is built first; if any later part of the skeleton throws std::bad_alloc, everything
  // built so far, cardType's subtree included, is released before the exception leaves.
  KRO_MEMBER(CkroCardTypeType, cardType);
  KRO_MEMBER(CkroCardIdentificationType, cardIdentification);
  KRO_MEMBER(CkroCardCapabilitiesType, cardCapabilities);
  KRO_MEMBER(CkroApplicationCapabilitiesType, applicationCapabilities);
  // A list type from the ds namespace, empty until the decoder adds elements.
  KRO_MEMBER(ds::CkroSignatureListType, signature);
  // Built last and, since members are destroyed in reverse order, released first.
  KRO_MEMBER(CkroStringType, id);
  // Six entries, cardType first; a test walking the skeleton through Members() reaches the
  // card-type identifier through entry 0.
  auto Members() {
    return std::tie(cardType, cardIdentification, cardCapabilities, applicationCapabilities,
                    signature, id);
  }
};

}  // namespace nsiso

#undef KRO_MEMBER
