package com.brenhold.probe;

// A variant-like object without the byte field.
public class NoByteData {
    public long type = 7;
}
