package com.brenhold.jni.db;

import com.brenhold.converters.CkroVariant;

public class CkroJNIDB {
    public CkroJNIDB() {}

    public native int KRO_SetUserProperty(String section, String name, String value);
    public native int KRO_GetUserProperty(String section, String name, CkroVariant out);
    public native int KRO_DelUserProperty(String section, String name, String value);
    public native int KRO_GetSystemProperty(String section, String name, CkroVariant out);
}
