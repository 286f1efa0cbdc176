package com.brenhold.jni.crypto;

import com.brenhold.converters.CkroVariant;

public class CkroJNICrypto {
    public CkroJNICrypto() {}

    public native int encrypt(byte[] data, CkroVariant out);
    public native int decrypt(byte[] data, CkroVariant out);
}
