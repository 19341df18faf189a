#pragma once
// How a value type is stored in one column of the reference database: the
// declared column type, the stored value and the reading back. Reading an
// enumeration never fails: a stored code that names no case reads as the
// type's fixed fall-back case. Specialised next to each stored type.
//
//   template <> struct Support::DatabaseValue<IonType> {
//       static constexpr std::string_view declaredDatatype = "INTEGER";
//       static int64_t toDatabase(IonType);
//       static IonType fromDatabase(int64_t);
//   };

namespace Support {

template <typename T>
struct DatabaseValue; // specialised per stored type

} // namespace Support
