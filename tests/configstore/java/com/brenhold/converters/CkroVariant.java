package com.brenhold.converters;

public class CkroVariant {
    public long type;
    public byte[] byteData;
}
