^XA
^FX Label home, FT bottom-left origins, rotated barcodes, and copies.
^FX decodifica: Code128 GIRADO-R
^FX decodifica: Code128 GIRADO-I
^FX decodifica: Code39 BASE
^PW800^LL800^LH40,30^PQ3
^FO0,0^GB300,60,4^FS
^FO10,12^A0N,36,36^FDHome 40,30^FS
^FO420,0^BY2^BCR,100,Y,N,N^FDGIRADO-R^FS
^FO60,560^BY2^BCI,100,Y,N,N^FDGIRADO-I^FS
^FT60,400^BY2^B3N,N,120,Y,N^FDBASE^FS
^FT60,480^A0N,40,40^FDFT na base^FS
^XZ
