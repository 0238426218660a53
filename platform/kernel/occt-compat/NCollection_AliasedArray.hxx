// Array of fixed-stride items over one aligned byte block, as the node arrays of the
// triangulation classes use it (written here because the foundation package lacks it).
// The member order (data pointer, stride, size, deletable flag) is the one the compiled
// modelling libraries were built with: their out-of-line destructors free myData when the
// flag at offset 16 is set, with Standard::FreeAligned.
#ifndef _NCollection_AliasedArray_HeaderFile
#define _NCollection_AliasedArray_HeaderFile

#include <NCollection_DefineAlloc.hxx>
#include <NCollection_StlIterator.hxx>
#include <Standard.hxx>
#include <Standard_DimensionMismatch.hxx>
#include <Standard_OutOfMemory.hxx>
#include <Standard_OutOfRange.hxx>
#include <Standard_TypeMismatch.hxx>

#include <cstring>
#include <utility>

template <int MyAlignSize = 16>
class NCollection_AliasedArray
{
public:
  DEFINE_STANDARD_ALLOC

  // Empty array of items of theStride bytes.
  NCollection_AliasedArray (Standard_Integer theStride)
  : myData (NULL), myStride (theStride), mySize (0), myDeletable (false)
  {
    if (theStride <= 0) { throw Standard_RangeError ("NCollection_AliasedArray, stride should be positive"); }
  }

  // Allocated array of theLength items of theStride bytes (contents undefined).
  NCollection_AliasedArray (Standard_Integer theStride, Standard_Integer theLength)
  : myData (NULL), myStride (theStride), mySize (theLength), myDeletable (true)
  {
    if (theLength <= 0 || myStride <= 0) { throw Standard_RangeError ("NCollection_AliasedArray, stride and length should be positive"); }
    myData = (Standard_Byte* )Standard::AllocateAligned (SizeBytes(), MyAlignSize);
    if (myData == NULL) { throw Standard_OutOfMemory ("NCollection_AliasedArray, allocation failed"); }
  }

  // Deep copy.
  NCollection_AliasedArray (const NCollection_AliasedArray& theOther)
  : myData (NULL), myStride (theOther.myStride), mySize (theOther.mySize), myDeletable (false)
  {
    if (mySize != 0)
    {
      myDeletable = true;
      myData = (Standard_Byte* )Standard::AllocateAligned (SizeBytes(), MyAlignSize);
      if (myData == NULL) { throw Standard_OutOfMemory ("NCollection_AliasedArray, allocation failed"); }
      Assign (theOther);
    }
  }

#ifndef OCCT_NO_RVALUE_REFERENCE
  // Takes the other array's block; the other array becomes empty.
  NCollection_AliasedArray (NCollection_AliasedArray&& theOther)
  : myData (theOther.myData), myStride (theOther.myStride), mySize (theOther.mySize), myDeletable (theOther.myDeletable)
  {
    theOther.myDeletable = false;
  }
#endif

  // Wraps a caller's C array of theLength items of type Type without copying it.
  template<typename Type>
  NCollection_AliasedArray (const Type& theBegin, Standard_Integer theLength)
  : myData ((Standard_Byte* )&theBegin), myStride ((int )sizeof(Type)), mySize (theLength), myDeletable (false)
  {
    if (theLength <= 0) { throw Standard_RangeError ("NCollection_AliasedArray, length should be positive"); }
  }

  ~NCollection_AliasedArray()
  {
    if (myDeletable) { Standard::FreeAligned (myData); }
  }

  Standard_Integer Stride() const { return myStride; }
  Standard_Integer Size() const { return mySize; }
  Standard_Integer Length() const { return mySize; }
  Standard_Boolean IsEmpty() const { return mySize == 0; }
  Standard_Integer Lower() const { return 0; }
  Standard_Integer Upper() const { return mySize - 1; }
  Standard_Boolean IsDeletable() const { return myDeletable; }
  Standard_Boolean IsAllocated() const { return myDeletable; }
  Standard_Size SizeBytes() const { return size_t(myStride) * size_t(mySize); }

  // Copies the items of an array of the same length; strides must agree.
  NCollection_AliasedArray& Assign (const NCollection_AliasedArray& theOther)
  {
    if (&theOther == this) { return *this; }
    if (myStride != theOther.myStride || mySize != theOther.mySize)
    {
      throw Standard_DimensionMismatch ("NCollection_AliasedArray::Assign(), arrays have different size");
    }
    if (myData != NULL) { memcpy (myData, theOther.myData, SizeBytes()); }
    return *this;
  }

  // Takes the other array's block, releasing our own.
  NCollection_AliasedArray& Move (NCollection_AliasedArray& theOther)
  {
    if (&theOther == this) { return *this; }
    if (myDeletable) { Standard::FreeAligned (myData); }
    myStride    = theOther.myStride;
    mySize      = theOther.mySize;
    myDeletable = theOther.myDeletable;
    myData      = theOther.myData;
    theOther.myDeletable = false;
    return *this;
  }

  NCollection_AliasedArray& operator= (const NCollection_AliasedArray& theOther) { return Assign (theOther); }

#ifndef OCCT_NO_RVALUE_REFERENCE
  NCollection_AliasedArray& operator= (NCollection_AliasedArray&& theOther) { return Move (theOther); }
#endif

  // Resizes to theLength items, keeping the first items when theToCopyData is set.
  void Resize (Standard_Integer theLength, Standard_Boolean theToCopyData)
  {
    if (theLength <= 0) { throw Standard_RangeError ("NCollection_AliasedArray::Resize, length should be positive"); }
    if (mySize == theLength) { return; }
    const Standard_Integer anOldSize = mySize;
    Standard_Byte* anOldData = myData;
    mySize = theLength;
    if (!theToCopyData && myDeletable)
    {
      Standard::FreeAligned (anOldData);
      anOldData = NULL;
    }
    myData = (Standard_Byte* )Standard::AllocateAligned (SizeBytes(), MyAlignSize);
    if (myData == NULL) { throw Standard_OutOfMemory ("NCollection_AliasedArray, allocation failed"); }
    if (theToCopyData && anOldData != NULL)
    {
      const Standard_Integer aCopied = anOldSize < theLength ? anOldSize : theLength;
      memcpy (myData, anOldData, size_t(myStride) * size_t(aCopied));
      if (myDeletable) { Standard::FreeAligned (anOldData); }
    }
    myDeletable = true;
  }

  // Address of item theIndex (0-based).
  const Standard_Byte* value (Standard_Integer theIndex) const
  {
    Standard_OutOfRange_Raise_if (theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::value(), out of range index");
    return myData + size_t(myStride) * size_t(theIndex);
  }

  Standard_Byte* changeValue (Standard_Integer theIndex)
  {
    Standard_OutOfRange_Raise_if (theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::changeValue(), out of range index");
    return myData + size_t(myStride) * size_t(theIndex);
  }

  template<typename Type> void Init (const Type& theValue)
  {
    for (Standard_Integer anIter = 0; anIter < mySize; ++anIter) { ChangeValue<Type> (anIter) = theValue; }
  }

  // Item theIndex read as Type; the stride must hold Type.
  template<typename Type> const Type& Value (Standard_Integer theIndex) const
  {
    Standard_TypeMismatch_Raise_if (size_t(myStride) != sizeof(Type), "NCollection_AliasedArray::Value(), wrong type");
    return *reinterpret_cast<const Type*> (value (theIndex));
  }

  template<typename Type> void Value (Standard_Integer theIndex, Type& theValue) const
  {
    theValue = Value<Type> (theIndex);
  }

  template<typename Type> Type& ChangeValue (Standard_Integer theIndex)
  {
    Standard_TypeMismatch_Raise_if (size_t(myStride) != sizeof(Type), "NCollection_AliasedArray::ChangeValue(), wrong type");
    return *reinterpret_cast<Type* > (changeValue (theIndex));
  }

  template<typename Type> void SetValue (Standard_Integer theIndex, const Type& theValue)
  {
    ChangeValue<Type> (theIndex) = theValue;
  }

  // Item theIndex read as the leading part of a longer stride (e.g. 2 floats of a 3-float item).
  template<typename Type> const Type& Value2 (Standard_Integer theIndex) const
  {
    Standard_TypeMismatch_Raise_if (size_t(myStride) < sizeof(Type), "NCollection_AliasedArray::Value2(), wrong type");
    return *reinterpret_cast<const Type*> (value (theIndex));
  }

  template<typename Type> Type& ChangeValue2 (Standard_Integer theIndex)
  {
    Standard_TypeMismatch_Raise_if (size_t(myStride) < sizeof(Type), "NCollection_AliasedArray::ChangeValue2(), wrong type");
    return *reinterpret_cast<Type* > (changeValue (theIndex));
  }

  template<typename Type> const Type& First() const { return Value<Type> (0); }
  template<typename Type> Type& ChangeFirst() { return ChangeValue<Type> (0); }
  template<typename Type> const Type& Last() const { return Value<Type> (mySize - 1); }
  template<typename Type> Type& ChangeLast() { return ChangeValue<Type> (mySize - 1); }

protected:
  Standard_Byte*   myData;      //!< the items
  Standard_Integer myStride;    //!< bytes per item
  Standard_Integer mySize;      //!< number of items
  Standard_Boolean myDeletable; //!< myData was allocated here and is freed here
};

#endif // _NCollection_AliasedArray_HeaderFile
